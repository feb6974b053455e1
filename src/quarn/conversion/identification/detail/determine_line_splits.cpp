#include <quarn/conversion/identification/detail/corners_lines_identifier_impl.h>

#include <quarn/conversion/common/quarn_conversion_exception.h>

namespace quarn {
namespace internal {
namespace {
// Walks the edges of a line mesh, each at most once.
template <index_t dimension>
class PieceWalker {
public:
    PieceWalker(const EdgedCurve<dimension>& mesh, const LineCorners& corners)
        : mesh_(mesh), corners_(corners), walked_(mesh.nb_edges(), false) {}

    std::vector<LinePiece> pieces() {
        std::vector<LinePiece> result;
        for (const auto& [vertex, corner] : corners_) {
            for (const auto& start : mesh_.edges_around_vertex(vertex)) {
                if (!walked_[start.edge_id]) {
                    result.push_back(walk(start, false));
                }
            }
        }
        // Loops no corner reaches, such as a closed curve kept in the same
        // mesh as a cut part: each becomes a closed piece of its own.
        for (index_t edge = 0; edge < mesh_.nb_edges(); ++edge) {
            if (!walked_[edge]) {
                result.push_back(walk({edge, 0}, true));
            }
        }
        return result;
    }

private:
    // Follows the edges from `start` until a corner vertex (open piece) or,
    // for a loop, back to the start vertex.
    LinePiece walk(const EdgeVertex& start, bool loop) {
        LinePiece piece;
        const auto first = mesh_.edge_vertex(start);
        piece.vertices.push_back(first);
        auto position = take(start, piece);
        auto vertex = mesh_.edge_vertex(position);
        while (loop ? vertex != first : !corners_.contains(vertex)) {
            piece.vertices.push_back(vertex);
            position = take(next_edge(vertex), piece);
            vertex = mesh_.edge_vertex(position);
        }
        if (loop) {
            piece.closed = true;
        } else {
            piece.vertices.push_back(vertex);
        }
        return piece;
    }

    // Marks the edge of `from` walked, appends it and returns its far end.
    EdgeVertex take(const EdgeVertex& from, LinePiece& piece) {
        walked_[from.edge_id] = true;
        piece.edges.push_back(from.edge_id);
        return from.opposite();
    }

    EdgeVertex next_edge(index_t vertex) const {
        for (const auto& end : mesh_.edges_around_vertex(vertex)) {
            if (!walked_[end.edge_id]) {
                return end;
            }
        }
        throw QuarnConversionModelException(
            mesh_.point(vertex), ExceptionKind::BROKEN_EXPECTATION,
            "[ModelBuilderFromUniqueVertices::determine_line_splits] Could "
            "not find next vertex");
    }

    const EdgedCurve<dimension>& mesh_;
    const LineCorners& corners_;
    std::vector<bool> walked_;
};
} // namespace

template <index_t dimension>
std::vector<LinePiece> determine_line_splits(const EdgedCurve<dimension>& mesh,
                                             const LineCorners& corners) {
    return PieceWalker<dimension>{mesh, corners}.pieces();
}

template std::vector<LinePiece> determine_line_splits(const EdgedCurve<2>&,
                                                      const LineCorners&);
template std::vector<LinePiece> determine_line_splits(const EdgedCurve<3>&,
                                                      const LineCorners&);
} // namespace internal
} // namespace quarn
