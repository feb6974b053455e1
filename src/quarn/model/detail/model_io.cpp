/*
 * Saves and loads Section and BRep models in one binary layout: magic bytes and a format version,
 * a tagged section per mesh component type, one per plain component type, then relations, unique
 * vertex registrations, an end tag and a checksum. ModelWriter numbers every component in the
 * order it writes them, and relations and registrations refer to components by those numbers
 * instead of uuids. ModelReader rebuilds the same numbering by reading the sections in the same
 * order through a ModelBuilder, so read() and write() must list the sections identically. The
 * entry points at the bottom turn any OpenQuarnException into an OpenQuarnModelException naming
 * the operation and, for files, the file.
 */
#include <quarn/model/detail/model_io.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/binary_stream_reader.h>
#include <quarn/mesh/detail/binary_stream_writer.h>
#include <quarn/mesh/detail/mesh_io.h>
#include <quarn/model/detail/model_traits.h>

namespace quarn {
namespace detail {
namespace {
// read_header accepts only this exact value, so any change to the layout written below must come
// with a new number.
constexpr std::uint32_t FORMAT_VERSION = 1;
// The seven-character magic literals plus their terminating NUL fill exactly these bytes, and the
// NUL is written and compared too.
constexpr std::size_t MAGIC_SIZE = 8;
// A uuid, name and active flags, then the smallest mesh record: tag, kind,
// dimension, key length, uuid, name flag, vertex and attribute counts.
constexpr std::uint64_t MIN_MESH_COMPONENT_SIZE =
    16 + 2 + (4 + 2 + 4 + 16 + 1 + 4 + 4);
// Least bytes one plain component entry takes: a 16-byte uuid and a 1-byte name flag, given to
// read_count alongside the count it bounds.
constexpr std::uint64_t MIN_COMPONENT_SIZE = 16 + 1;
// A kind byte plus two varints of at least one byte each.
constexpr std::uint64_t MIN_RELATION_SIZE = 3;
// Two varints of at least one byte each: the mesh number and the vertex index.
constexpr std::uint64_t MIN_REGISTRATION_SIZE = 2;

// Gives each model type its own magic and name, plus the other model's, so read_header can tell a
// file of the wrong model from an unknown file.
template <typename Model>
struct FileTraits;

template <>
struct FileTraits<Section> {
    // A literal longer than seven characters would not fit MAGIC_SIZE and would not compile.
    static constexpr char MAGIC[MAGIC_SIZE] = "OQ-SCTN";
    static constexpr char NAME[] = "Section";
    static constexpr char OTHER_MAGIC[MAGIC_SIZE] = "OQ-BREP";
    static constexpr char OTHER_NAME[] = "BRep";
};

template <>
struct FileTraits<BRep> {
    static constexpr char MAGIC[MAGIC_SIZE] = "OQ-BREP";
    static constexpr char NAME[] = "BRep";
    static constexpr char OTHER_MAGIC[MAGIC_SIZE] = "OQ-SCTN";
    static constexpr char OTHER_NAME[] = "Section";
};

// A component's place in the file.
struct Numbered {
    // Position in write order, counted over all components in numbers_ or over mesh components
    // only in mesh_numbers_.
    index_t number;
    // Kept so a relation or registration whose ComponentID names this uuid under another type is
    // treated as absent.
    ComponentType type;
    // Vertex count of the mesh, for mesh components.
    index_t nb_vertices;
};

// Fills numbers_ and mesh_numbers_ while writing, so write() suits one call per instance: a second
// call would find every uuid already numbered and throw.
template <typename Model>
class ModelWriter {
public:
    ModelWriter(BinaryStreamWriter& writer, const Model& model)
        : writer_(writer), model_(model) {}

    void write() {
        // The reader compares these eight bytes before anything else, then the version.
        writer_.write_bytes(FileTraits<Model>::MAGIC, MAGIC_SIZE);
        writer_.write_u32(FORMAT_VERSION);
        // Mesh components come first, so while they are written numbers_ and mesh_numbers_ grow
        // together and each mesh component gets the same number in both.
        write_mesh_components("CRNR", model_.corners());
        write_mesh_components("LINE", model_.lines());
        write_mesh_components("SURF", model_.surfaces());
        // Only BRep has blocks; a Section file has no BLCK section, and the reader skips it under
        // the same condition.
        if constexpr (std::is_same_v<Model, BRep>) {
            write_mesh_components("BLCK", model_.blocks());
        }
        // Plain components are numbered after every mesh component; with 3 corners and 2 lines,
        // the first model boundary gets number 5.
        write_components("MBND", model_.model_boundaries());
        write_components("CCOL", model_.corner_collections());
        write_components("LCOL", model_.line_collections());
        write_components("SCOL", model_.surface_collections());
        // Relations and registrations go last because they refer to the numbers assigned above.
        write_relations();
        write_unique_vertices();
        writer_.write_tag("END.");
        // Written after the end tag; the reader checks it only after reaching that tag.
        writer_.write_checksum();
    }

private:
    template <typename Range>
    void write_mesh_components(const char* tag, const Range& range) {
        writer_.write_tag(tag);
        writer_.write_u32(range.size());
        for (const auto& component : range) {
            // Kept with the number so write_unique_vertices can drop registrations past the end of
            // this mesh.
            const auto nb_vertices = component.mesh().nb_vertices();
            // Throws on a repeated uuid before any other byte of this component is written.
            write_identifier(component, nb_vertices);
            writer_.write_bool(component.is_active());
            write_mesh(writer_, component.mesh());
            // Numbered separately from numbers_; the UVTX section refers to meshes by this number,
            // and the reader indexes its mesh list the same way.
            mesh_numbers_.emplace(
                component.id(),
                Numbered{static_cast<index_t>(mesh_numbers_.size()),
                         component.component_type(), nb_vertices});
        }
    }

    template <typename Range>
    void write_components(const char* tag, const Range& range) {
        writer_.write_tag(tag);
        writer_.write_u32(range.size());
        for (const auto& component : range) {
            write_identifier(component, 0);
        }
    }

    template <typename Component>
    void write_identifier(const Component& component, index_t nb_vertices) {
        // Keyed by uuid alone, so two components of different types sharing a uuid also throw,
        // naming both types.
        const auto inserted = numbers_.try_emplace(
            component.id(), Numbered{static_cast<index_t>(numbers_.size()),
                                     component.component_type(), nb_vertices});
        if (!inserted.second) {
            throw OpenQuarnModelException(
                {}, ExceptionKind::INVALID_INPUT,
                concat("[save_model] The uuid ", component.id(),
                       " is shared by a ", inserted.first->second.type.get(),
                       " and a ", component.component_type().get()));
        }
        // Order uuid, name flag, name text is the order read_name and the readers expect.
        writer_.write_uuid(component.id());
        const auto name = component.name();
        writer_.write_bool(name.has_value());
        if (name) {
            writer_.write_text(
                *name, concat("The name of ", component.component_id()));
        }
    }

    // Returns the number of the component `id` names, NO_ID when the model
    // has no such component.
    index_t number(const ComponentID& id) const {
        // A uuid found under another type also gives NO_ID, so a relation naming a Line by a
        // Corner's uuid is dropped.
        const auto it = numbers_.find(id.id());
        return it != numbers_.end() && it->second.type == id.type()
                   ? it->second.number
                   : NO_ID;
    }

    // Relations naming unknown components are dropped with one warning instead of failing the
    // save.
    void write_relations() {
        struct Entry {
            RelationType type;
            index_t from;
            index_t to;
        };
        // Collected first because the count must precede the entries and only the kept ones are
        // counted.
        std::vector<Entry> entries;
        index_t nb_skipped = 0;
        for (const auto& relation : model_.all_relations()) {
            const auto from = number(relation.from);
            const auto to = number(relation.to);
            if (from == NO_ID || to == NO_ID) {
                ++nb_skipped;
                continue;
            }
            entries.push_back({relation.type, from, to});
        }
        if (nb_skipped > 0) {
            Logger::log_warn("[save_model] ", nb_skipped,
                             " relations name a component the model lacks: "
                             "they are not saved");
        }
        writer_.write_tag("RELS");
        writer_.write_u32(static_cast<std::uint32_t>(entries.size()));
        for (const auto& entry : entries) {
            // Stored as one byte; the reader refuses any value above item's.
            writer_.write_u8(static_cast<std::uint8_t>(entry.type));
            // Varints, so numbers below 128 take one byte each.
            writer_.write_varint(entry.from);
            writer_.write_varint(entry.to);
        }
    }

    // For each unique vertex in index order, writes its count of kept registrations then (mesh
    // number, vertex) pairs.
    void write_unique_vertices() {
        const auto nb_unique_vertices = model_.nb_unique_vertices();
        writer_.write_tag("UVTX");
        // The full count is written even when registrations are dropped, so unique vertex indices
        // stay aligned with the model; a unique vertex left with none writes a count of 0.
        writer_.write_u32(nb_unique_vertices);
        std::vector<std::pair<index_t, index_t>> entries;
        std::size_t nb_skipped = 0;
        for (index_t unique = 0; unique < nb_unique_vertices; ++unique) {
            // Reused for each unique vertex so the count written covers only this vertex's kept
            // entries.
            entries.clear();
            for (const auto& vertex : model_.component_mesh_vertices(unique)) {
                const auto it = mesh_numbers_.find(vertex.component_id.id());
                // Dropped when the uuid is no mesh component, when the type differs, or when the
                // vertex is past the mesh's end, e.g. vertex 5 of a 5-vertex mesh.
                if (it == mesh_numbers_.end() ||
                    it->second.type != vertex.component_id.type() ||
                    vertex.vertex >= it->second.nb_vertices) {
                    ++nb_skipped;
                    continue;
                }
                // Uses the mesh number, not the number from numbers_; they agree only because mesh
                // components are written first.
                entries.emplace_back(it->second.number, vertex.vertex);
            }
            writer_.write_varint(entries.size());
            for (const auto& entry : entries) {
                writer_.write_varint(entry.first);
                writer_.write_varint(entry.second);
            }
        }
        if (nb_skipped > 0) {
            Logger::log_warn("[save_model] ", nb_skipped,
                             " unique vertex registrations name a component "
                             "or mesh vertex the model lacks: they are not "
                             "saved");
        }
    }

    BinaryStreamWriter& writer_;
    const Model& model_;
    // Every component, and the mesh components among them, by uuid.
    absl::flat_hash_map<uuid, Numbered> numbers_;
    absl::flat_hash_map<uuid, Numbered> mesh_numbers_;
};

// Builds into `model` through `builder`, reading back through `model` the components it just
// created and the registrations already set.
template <typename Model>
class ModelReader {
public:
    static constexpr auto dim = Model::dim;

    ModelReader(BinaryStreamReader& reader, Model& model,
                ModelBuilder<Model>& builder)
        : reader_(reader), model_(model), builder_(builder) {}

    // Must mirror ModelWriter::write(); expect_tag checks each section tag, so a section out of
    // order is reported there.
    void read() {
        read_header();
        read_mesh_components<Corner<dim>>(
            "CRNR", [this](const uuid& id, auto mesh) {
                // Creates the corner using the read mesh's implementation name, then hands it the
                // read mesh itself.
                builder_.add_corner(id, mesh->impl_name());
                builder_.update_corner_mesh(model_.corner(id), std::move(mesh));
            });
        read_mesh_components<Line<dim>>(
            "LINE", [this](const uuid& id, auto mesh) {
                builder_.add_line(id, mesh->impl_name());
                builder_.update_line_mesh(model_.line(id), std::move(mesh));
            });
        read_mesh_components<Surface<dim>>("SURF", [this](const uuid& id,
                                                          auto mesh) {
            builder_.add_surface(id, mesh->impl_name());
            builder_.update_surface_mesh(model_.surface(id), std::move(mesh));
        });
        if constexpr (std::is_same_v<Model, BRep>) {
            // Blocks are read only for BRep, with dimension fixed at 3.
            read_mesh_components<Block<3>>("BLCK", [this](const uuid& id,
                                                          auto mesh) {
                builder_.add_block(id, mesh->impl_name());
                builder_.update_block_mesh(model_.block(id), std::move(mesh));
            });
        }
        // Plain components have no mesh, so only the builder's add call is needed.
        read_components<ModelBoundary<dim>>("MBND", [this](const uuid& id) {
            builder_.add_model_boundary(id);
        });
        read_components<CornerCollection<dim>>("CCOL", [this](const uuid& id) {
            builder_.add_corner_collection(id);
        });
        read_components<LineCollection<dim>>("LCOL", [this](const uuid& id) {
            builder_.add_line_collection(id);
        });
        read_components<SurfaceCollection<dim>>("SCOL", [this](const uuid& id) {
            builder_.add_surface_collection(id);
        });
        read_relations();
        read_unique_vertices();
        reader_.expect_tag("END.");
        // Checked after END. is reached, covering everything read before.
        reader_.check_checksum();
    }

private:
    void read_header() {
        char magic[MAGIC_SIZE];
        reader_.read_bytes(magic, MAGIC_SIZE, "the magic bytes");
        // All eight bytes are compared, the terminating NUL included.
        if (std::memcmp(magic, FileTraits<Model>::MAGIC, MAGIC_SIZE) == 0) {
            const auto version = reader_.read_u32("the format version");
            // Only an exact match is accepted; an older or newer file is refused.
            if (version != FORMAT_VERSION) {
                reader_.fail("read_model",
                             concat("Format version ", version,
                                    " is not supported, this library reads "
                                    "version ",
                                    FORMAT_VERSION));
            }
            return;
        }
        // A file of the other model type gets its own message instead of "unknown magic bytes".
        if (std::memcmp(magic, FileTraits<Model>::OTHER_MAGIC, MAGIC_SIZE) ==
            0) {
            reader_.fail("read_model",
                         concat("The file holds a ",
                                FileTraits<Model>::OTHER_NAME, ", not a ",
                                FileTraits<Model>::NAME));
        }
        reader_.fail("read_model",
                     concat("Not a native ", FileTraits<Model>::NAME,
                            " file: unknown magic bytes"));
    }

    // Mirrors write_identifier: a flag byte, then the text only when the flag is set.
    std::optional<std::string> read_name() {
        if (!reader_.read_bool("a name flag")) {
            return std::nullopt;
        }
        // The bytes left in the stream are passed as the limit for the text.
        return reader_.read_text("a component name", reader_.remaining());
    }

    // Records the component read; its uuid must be new.
    void number(const ComponentID& id) {
        // Uuids must be unique across all component types, matching the writer's check.
        if (!uuids_.insert(id.id()).second) {
            reader_.fail("read_model",
                         concat("The uuid ", id.id(), " of ", id.type().get(),
                                " is used by two components"));
        }
        // The position here is the number relations use, matching the writer's numbers_ because
        // sections are read in the same order.
        components_.push_back(id);
    }

    template <typename Component, typename Attach>
    void read_mesh_components(const char* tag, Attach attach) {
        using Mesh = typename Component::Mesh;
        const auto type = Component::component_type_static();
        reader_.expect_tag(tag);
        // read_count gets the least size of one entry to bound the count.
        const auto count =
            reader_.read_count("mesh components", MIN_MESH_COMPONENT_SIZE);
        for (index_t k = 0; k < count; ++k) {
            // The type comes from the section being read, not from the file.
            const ComponentID id{type, reader_.read_uuid("a component uuid")};
            const auto name = read_name();
            const auto active = reader_.read_bool("an active flag");
            auto mesh = read_mesh(reader_);
            // read_mesh returns a general mesh; it must be exactly this component's mesh type,
            // e.g. a point set for a corner.
            auto* typed = dynamic_cast<Mesh*>(mesh.get());
            if (typed == nullptr) {
                reader_.fail("read_model", concat(id, " has a mesh of type ",
                                                  mesh->type_name().get()));
            }
            // Released before being re-owned as the typed pointer, so the mesh has a single owner
            // at each step.
            mesh.release();
            std::unique_ptr<Mesh> owned{typed};
            // Numbered before attaching, so a duplicate uuid fails before the builder sees the
            // component.
            number(id);
            // Vertex count kept so read_unique_vertices can refuse vertex indices past this mesh's
            // end.
            mesh_components_.emplace_back(id, owned->nb_vertices());
            attach(id.id(), std::move(owned));
            // Name and activity are set after attach because the builder needs the component to
            // exist.
            set_name_and_activity<Component>(id.id(), name, active);
        }
    }

    template <typename Component, typename Add>
    void read_components(const char* tag, Add add) {
        const auto type = Component::component_type_static();
        reader_.expect_tag(tag);
        const auto count = reader_.read_count("components", MIN_COMPONENT_SIZE);
        for (index_t k = 0; k < count; ++k) {
            const ComponentID id{type, reader_.read_uuid("a component uuid")};
            const auto name = read_name();
            number(id);
            add(id.id());
            // Plain components are always stored active, as the writer saves no flag for them.
            set_name_and_activity<Component>(id.id(), name, true);
        }
    }

    // Picks the builder setters for Component at compile time; mesh components get their active
    // flag, others only a name when one was saved.
    template <typename Component>
    void set_name_and_activity(const uuid& id,
                               const std::optional<std::string>& name,
                               bool active) {
        if constexpr (std::is_same_v<Component, Corner<dim>>) {
            if (name) {
                builder_.set_corner_name(id, *name);
            }
            builder_.set_corner_active(id, active);
        } else if constexpr (std::is_same_v<Component, Line<dim>>) {
            if (name) {
                builder_.set_line_name(id, *name);
            }
            builder_.set_line_active(id, active);
        } else if constexpr (std::is_same_v<Component, Surface<dim>>) {
            if (name) {
                builder_.set_surface_name(id, *name);
            }
            builder_.set_surface_active(id, active);
        } else if constexpr (std::is_same_v<Component, Block<3>>) {
            if (name) {
                builder_.set_block_name(id, *name);
            }
            builder_.set_block_active(id, active);
        } else if (!name) {
            // Collections and model boundaries are always active.
            return;
        } else if constexpr (std::is_same_v<Component, ModelBoundary<dim>>) {
            builder_.set_model_boundary_name(id, *name);
        } else if constexpr (std::is_same_v<Component, CornerCollection<dim>>) {
            builder_.set_corner_collection_name(id, *name);
        } else if constexpr (std::is_same_v<Component, LineCollection<dim>>) {
            builder_.set_line_collection_name(id, *name);
        } else {
            builder_.set_surface_collection_name(id, *name);
        }
    }

    void read_relations() {
        reader_.expect_tag("RELS");
        const auto count = reader_.read_count("relations", MIN_RELATION_SIZE);
        // All components are read by now, so this bounds every valid number.
        const auto nb_components = static_cast<index_t>(components_.size());
        for (index_t relation = 0; relation < count; ++relation) {
            const auto kind = reader_.read_u8("a relation kind");
            const auto from = reader_.read_varint32("a related component");
            const auto to = reader_.read_varint32("a related component");
            // Any kind byte above item's value, or any number past the last component read, is
            // refused before components_ is indexed.
            if (kind > static_cast<std::uint8_t>(RelationType::item) ||
                from >= nb_components || to >= nb_components) {
                reader_.fail("read_model",
                             concat("Relation ", relation, " of kind ",
                                    static_cast<unsigned>(kind),
                                    " between components ", from, " and ", to,
                                    " is invalid (", nb_components,
                                    " components)"));
            }
            const auto& first = components_[from];
            const auto& second = components_[to];
            // Checked before the builder is called, so no refused relation reaches the model.
            check_relation(relation, static_cast<RelationType>(kind), from, to);
            switch (static_cast<RelationType>(kind)) {
            case RelationType::boundary:
                builder_.add_boundary_relation(first, second);
                break;
            case RelationType::internal:
                builder_.add_internal_relation(first, second);
                break;
            case RelationType::item:
                builder_.add_item_in_collection(first, second);
                break;
            }
        }
    }

    // Returns the dimension of a corner, line, surface or block type;
    // empty for collections and model boundaries.
    static std::optional<int> mesh_dimension(const ComponentType& type) {
        if (type == Corner<dim>::component_type_static()) {
            return 0;
        }
        if (type == Line<dim>::component_type_static()) {
            return 1;
        }
        if (type == Surface<dim>::component_type_static()) {
            return 2;
        }
        if constexpr (std::is_same_v<Model, BRep>) {
            if (type == Block<3>::component_type_static()) {
                return 3;
            }
        }
        return std::nullopt;
    }

    // Returns the type of the items a collection or model boundary type
    // holds; empty for other types.
    static std::optional<ComponentType> item_type(const ComponentType& type) {
        if (type == ModelBoundary<dim>::component_type_static()) {
            // A model boundary holds lines in a 2D model and surfaces otherwise.
            return dim == 2 ? Line<dim>::component_type_static()
                            : Surface<dim>::component_type_static();
        }
        if (type == CornerCollection<dim>::component_type_static()) {
            return Corner<dim>::component_type_static();
        }
        if (type == LineCollection<dim>::component_type_static()) {
            return Line<dim>::component_type_static();
        }
        if (type == SurfaceCollection<dim>::component_type_static()) {
            return Surface<dim>::component_type_static();
        }
        return std::nullopt;
    }

    // Refuses a relation no model can have. Boundaries go up one
    // dimension (corner of a line, line of a surface, surface of a block),
    // internal relations up at least one, items into a collection or
    // model boundary of their type. As dimensions only grow along
    // boundary and internal relations and collections relate to nothing
    // further, these rules leave no room for a self-relation or a cycle.
    void check_relation(index_t relation, RelationType kind, index_t from,
                        index_t to) const {
        const auto& first = components_[from].type();
        const auto& second = components_[to].type();
        const auto lower = mesh_dimension(first);
        const auto upper = mesh_dimension(second);
        bool allowed = false;
        const char* what = "";
        switch (kind) {
        case RelationType::boundary:
            // Exactly one step up: corner to line is allowed, corner to surface is not.
            allowed = lower && upper && *upper == *lower + 1;
            what = "a boundary of";
            break;
        case RelationType::internal:
            // Any step up: a corner internal to a surface (0 to 2) is allowed, a line internal to
            // a corner is not.
            allowed = lower && upper && *upper > *lower;
            what = "internal to";
            break;
        case RelationType::item:
            // Compares an optional with a type, so a second that is neither collection nor model
            // boundary never allows it; a Corner into a CornerCollection does.
            allowed = item_type(second) == first;
            what = "an item of";
            break;
        }
        // Tested before `allowed`, so a self-relation gets its own message.
        if (from == to) {
            reader_.fail("read_model",
                         concat("Relation ", relation, " makes ", first.get(),
                                " ", from, " ", what, " itself"));
        }
        if (!allowed) {
            reader_.fail("read_model",
                         concat("Relation ", relation, " makes ", first.get(),
                                " ", from, " ", what, " ", second.get(), " ",
                                to, ", which no model allows"));
        }
    }

    void read_unique_vertices() {
        reader_.expect_tag("UVTX");
        // Each unique vertex takes at least one byte, its registration count varint.
        const auto nb_unique_vertices =
            reader_.read_count("unique vertices", 1);
        if (nb_unique_vertices > 0) {
            // Created only for a positive count, so an empty section leaves the model untouched.
            builder_.create_unique_vertices(nb_unique_vertices);
        }
        const auto nb_meshes = static_cast<index_t>(mesh_components_.size());
        for (index_t unique = 0; unique < nb_unique_vertices; ++unique) {
            const auto nb_registrations =
                reader_.read_varint32("a registration count");
            // Bounds the registration count by the bytes left before looping over it.
            reader_.check_fits(nb_registrations, MIN_REGISTRATION_SIZE,
                               "registrations");
            for (index_t k = 0; k < nb_registrations; ++k) {
                const auto mesh = reader_.read_varint32("a registered mesh");
                const auto vertex =
                    reader_.read_varint32("a registered vertex");
                // `mesh` indexes mesh components only, matching the writer's mesh_numbers_.
                if (mesh >= nb_meshes ||
                    vertex >= mesh_components_[mesh].second) {
                    reader_.fail("read_model",
                                 concat("Unique vertex ", unique,
                                        " registers vertex ", vertex,
                                        " of mesh component ", mesh,
                                        ", out of range"));
                }
                const ComponentMeshVertex registered{
                    mesh_components_[mesh].first, vertex};
                // A mesh vertex may belong to one unique vertex only; a second registration of it
                // in the file is refused.
                if (model_.unique_vertex(registered) != NO_ID) {
                    reader_.fail("read_model",
                                 concat("Unique vertex ", unique, " registers ",
                                        registered,
                                        " which is registered already"));
                }
                builder_.set_unique_vertex(registered, unique);
            }
        }
    }

    BinaryStreamReader& reader_;
    Model& model_;
    ModelBuilder<Model>& builder_;
    // Uuids seen so far across all sections.
    absl::flat_hash_set<uuid> uuids_;
    // Every component in file order, and the mesh components with their
    // vertex counts.
    std::vector<ComponentID> components_;
    std::vector<std::pair<ComponentID, index_t>> mesh_components_;
};

// Builds "[operation] Cannot action "filename": problem".
[[noreturn]] void throw_file_error(const char* operation, const char* action,
                                   std::string_view filename,
                                   std::string_view problem) {
    throw OpenQuarnModelException({}, ExceptionKind::INVALID_INPUT,
                                  concat("[", operation, "] Cannot ", action,
                                         " \"", filename, "\": ", problem));
}

// Writes `model`, letting the platform exceptions through.
template <typename Model>
void write_unwrapped(const Model& model, std::ostream& stream) {
    BinaryStreamWriter writer{stream};
    ModelWriter<Model>{writer, model}.write();
    // Flushed after write() so every byte, checksum included, is handed to the stream before the
    // caller checks or closes it.
    writer.flush();
}

// Reads a model, letting the platform exceptions through.
template <typename Model>
Model read_unwrapped(std::istream& stream, std::uint64_t size) {
    // The reader is given the stream's size, bounding what counts and texts may claim.
    BinaryStreamReader reader{stream, size};
    Model model;
    {
        // Scoped so the builder, holding a reference to `model`, is destroyed before `model` is
        // returned.
        ModelBuilder<Model> builder{model};
        ModelReader<Model>{reader, model, builder}.read();
    }
    return model;
}
} // namespace

template <typename Model>
void save_model(const Model& model, std::string_view filename,
                const char* operation) {
    // Truncates an existing file, so a failed save still leaves it changed.
    std::ofstream file{std::string{filename},
                       std::ios::binary | std::ios::trunc};
    if (!file) {
        throw_file_error(operation, "save", filename,
                         "the file cannot be opened for writing");
    }
    // Only OpenQuarnException is rewrapped with the file name; other exceptions pass through
    // unchanged.
    try {
        write_unwrapped(model, file);
    } catch (const OpenQuarnException& e) {
        throw_file_error(operation, "save", filename, e.what());
    }
    file.close();
    // Checked after close so errors that surface only when buffered data is written are reported
    // too.
    if (file.fail()) {
        throw_file_error(operation, "save", filename,
                         "the file cannot be closed (disk full?)");
    }
}

template <typename Model>
Model load_model(std::string_view filename, const char* operation) {
    std::ifstream file{std::string{filename}, std::ios::binary};
    if (!file) {
        throw_file_error(operation, "load", filename,
                         "the file cannot be opened for reading");
    }
    // The size comes from seeking to the end; tellg gives -1 on failure, which the size < 0 test
    // catches.
    file.seekg(0, std::ios::end);
    const auto size = static_cast<std::streamoff>(file.tellg());
    file.seekg(0, std::ios::beg);
    if (size < 0 || !file) {
        throw_file_error(operation, "load", filename,
                         "the file size cannot be read");
    }
    try {
        return read_unwrapped<Model>(file, static_cast<std::uint64_t>(size));
    } catch (const OpenQuarnException& e) {
        // throw_file_error never returns, so the function has no path that ends without a value.
        throw_file_error(operation, "load", filename, e.what());
    }
}

template <typename Model>
void write_model(const Model& model, std::ostream& stream,
                 const char* operation) {
    try {
        write_unwrapped(model, stream);
    } catch (const OpenQuarnException& e) {
        // The stream variants rewrap with the operation name only, as there is no file name.
        throw OpenQuarnModelException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] Cannot save the model: ", e.what()));
    }
}

template <typename Model>
Model read_model(std::istream& stream, std::uint64_t size,
                 const char* operation) {
    try {
        return read_unwrapped<Model>(stream, size);
    } catch (const OpenQuarnException& e) {
        throw OpenQuarnModelException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[", operation, "] Cannot load the data: ", e.what()));
    }
}

// Explicit instantiations for both models; only the stream variants below are marked
// QUARN_MODEL_API.
template void save_model(const Section&, std::string_view, const char*);
template void save_model(const BRep&, std::string_view, const char*);
template Section load_model(std::string_view, const char*);
template BRep load_model(std::string_view, const char*);
template QUARN_MODEL_API void write_model(const Section&, std::ostream&,
                                          const char*);
template QUARN_MODEL_API void write_model(const BRep&, std::ostream&,
                                          const char*);
template QUARN_MODEL_API Section read_model(std::istream&, std::uint64_t,
                                            const char*);
template QUARN_MODEL_API BRep read_model(std::istream&, std::uint64_t,
                                         const char*);
} // namespace detail
} // namespace quarn
