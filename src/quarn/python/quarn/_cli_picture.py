"""The picture of a model that the `quarn` command draws (--png).

Surfaces are filled with one colour per component and shaded by their
facing, lines are black, corners black dots. A BRep is seen from above at
an angle, a Section from above. Everything is projected here and painted
far to near in one matplotlib collection, so that a line or corner behind
a surface stays hidden (matplotlib's own 3D axes sort whole collections,
not their items). Models of more than MAX_TRIANGLES triangles are
decimated for the picture only, by clustering their vertices on a grid.
"""
import numpy as np

import quarn_py_platform as platform

# Most triangles drawn; larger models are decimated for the picture.
MAX_TRIANGLES = 40000
# Direction the BRep is seen from, in degrees.
ELEVATION = 28.0
AZIMUTH = -57.0
SIZE_INCHES = (8.0, 6.0)
DPI = 100


def _fan_triangles(mesh):
    """Returns the (m, 3) triangles of a surface mesh's polygons, each
    polygon cut as a fan around its first vertex."""
    vertices, offsets = mesh.polygons()
    vertices = np.asarray(vertices, dtype=np.int64)
    offsets = np.asarray(offsets, dtype=np.int64)
    fans = np.diff(offsets) - 2
    starts = np.repeat(offsets[:-1], fans)
    firsts = np.cumsum(fans) - fans
    local = np.arange(int(fans.sum())) - np.repeat(firsts, fans) + 1
    return np.column_stack([vertices[starts], vertices[starts + local],
                            vertices[starts + local + 1]])


def _points3(points):
    points = np.asarray(points, dtype=np.float64)
    if points.shape[1] == 3:
        return points
    return np.column_stack([points, np.zeros(len(points))])


class _Scene:
    """Triangles per surface and segments of the lines, as point arrays,
    and the corner points."""

    def __init__(self, model):
        self.surfaces = []
        for surface in model.surfaces():
            mesh = surface.mesh()
            if mesh.nb_polygons():
                self.surfaces.append(
                    _points3(mesh.points())[_fan_triangles(mesh)])
        self.segments = []
        for line in model.lines():
            mesh = line.mesh()
            if mesh.nb_edges():
                self.segments.append(
                    _points3(mesh.points())[np.asarray(mesh.edges(),
                                                       dtype=np.int64)])
        corners = [_points3(corner.mesh().points())
                   for corner in model.corners()
                   if corner.mesh().nb_vertices()]
        self.corners = (np.concatenate(corners) if corners
                        else np.zeros((0, 3)))
        self.nb_triangles = sum(len(t) for t in self.surfaces)

    def all_points(self):
        return np.concatenate([t.reshape(-1, 3) for t in self.surfaces]
                              + [s.reshape(-1, 3) for s in self.segments]
                              + [self.corners])

    def decimate(self, budget):
        """Clusters the vertices on a grid whose cells hold about two
        triangles of the budget each, and keeps the triangles and segments
        whose ends fall in different cells, once each. Every surface and
        line is cut by the same grid, so that neighbours stay joined."""
        area = sum(float(np.linalg.norm(np.cross(t[:, 1] - t[:, 0],
                                                 t[:, 2] - t[:, 0]),
                                        axis=1).sum()) / 2
                   for t in self.surfaces)
        if area <= 0:
            return
        cell = np.sqrt(2 * area / budget)
        points = self.all_points()
        keys = np.floor((points - points.min(axis=0)) / cell).astype(np.int64)
        _, cluster = np.unique(keys, axis=0, return_inverse=True)
        cluster = cluster.ravel()
        # A cell's vertex is the mean of its points, those of lines and
        # corners outweighing the others: borders and sharp edges stay in
        # place.
        weights = np.concatenate(
            [np.ones(sum(t.size for t in self.surfaces) // 3),
             np.full(sum(s.size for s in self.segments) // 3, 1e3),
             np.full(len(self.corners), 1e6)])
        total = np.bincount(cluster, weights=weights)
        centres = np.column_stack([
            np.bincount(cluster, weights=weights * points[:, axis]) / total
            for axis in range(3)])

        position = 0

        def reduced(items, size):
            nonlocal position
            ids = cluster[position:position + len(items) * size]
            position += len(items) * size
            ids = ids.reshape(-1, size)
            distinct = np.all(np.diff(np.sort(ids, axis=1), axis=1) != 0,
                              axis=1)
            ids = ids[distinct]
            _, first = np.unique(np.sort(ids, axis=1), axis=0,
                                 return_index=True)
            return centres[ids[np.sort(first)]]

        self.surfaces = [reduced(t, 3) for t in self.surfaces]
        self.segments = [reduced(s, 2) for s in self.segments]
        self.nb_triangles = sum(len(t) for t in self.surfaces)


def _refined(items, tags, axes, limit, budget):
    """Returns the (n, k, 3) triangles (k 3) or segments (k 2) cut in
    halves along every side until their drawn size is below `limit` or
    there are about `budget` of them, with the tag of each piece: the
    painter's order, by the depth of the centres, is only right for items
    small beside the model."""
    while len(items) < budget:
        drawn = items @ axes[:2].T
        sides = np.roll(drawn, -1, axis=1) - drawn
        big = np.linalg.norm(sides, axis=2).max(axis=1) > limit
        if not big.any():
            break
        parents = items[big]
        middles = (parents + np.roll(parents, -1, axis=1)) / 2
        if items.shape[1] == 2:
            children = [np.stack([parents[:, 0], middles[:, 0]], axis=1),
                        np.stack([middles[:, 0], parents[:, 1]], axis=1)]
        else:
            a, b, c = parents[:, 0], parents[:, 1], parents[:, 2]
            ab, bc, ca = middles[:, 0], middles[:, 1], middles[:, 2]
            children = [np.stack(t, axis=1) for t in
                        ((a, ab, ca), (ab, b, bc), (ca, bc, c),
                         (ab, bc, ca))]
        items = np.concatenate([items[~big]] + children)
        tags = np.concatenate([tags[~big]] + [tags[big]] * len(children))
    return items, tags


def _tagged(groups, size):
    """Returns the items of all groups in one array, and the group of
    each."""
    if not groups:
        return np.zeros((0, size, 3)), np.zeros(0, int)
    return (np.concatenate(groups),
            np.repeat(np.arange(len(groups)), [len(g) for g in groups]))


def _view(three_d):
    """Returns the unit vectors (screen x, screen y, towards the eye)."""
    if not three_d:
        return np.eye(3)
    elevation, azimuth = np.radians(ELEVATION), np.radians(AZIMUTH)
    eye = np.array([np.cos(elevation) * np.cos(azimuth),
                    np.cos(elevation) * np.sin(azimuth), np.sin(elevation)])
    right = np.array([-np.sin(azimuth), np.cos(azimuth), 0.0])
    return np.array([right, np.cross(eye, right), eye])


def _shades(triangles, light):
    normals = np.cross(triangles[:, 1] - triangles[:, 0],
                       triangles[:, 2] - triangles[:, 0])
    lengths = np.linalg.norm(normals, axis=1)
    lengths[lengths == 0] = 1
    return 0.4 + 0.6 * np.abs(normals @ light) / lengths


def draw_model(model, path, title=None):
    """Writes the picture of a Section or BRep to the PNG file `path` and
    returns (triangles drawn, triangles of the model)."""
    from matplotlib import colormaps
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.collections import PolyCollection
    from matplotlib.figure import Figure

    scene = _Scene(model)
    total = scene.nb_triangles
    if total > MAX_TRIANGLES:
        scene.decimate(MAX_TRIANGLES)
    three_d = isinstance(model, platform.BRep)
    axes = _view(three_d)
    light = axes[2] + 0.45 * axes[1] - 0.3 * axes[0]
    light /= np.linalg.norm(light)

    points = scene.all_points()
    extent = float(np.ptp(points @ axes.T, axis=0)[:2].max()) if len(
        points) else 1.0
    extent = extent or 1.0
    # Items are cut to `limit` in 3D; lines and corners are drawn towards
    # the eye by more than the depth span of such a piece, so that they win
    # over the surfaces they lie on.
    limit = extent / 60
    lift = 2 * limit
    palette = colormaps["tab20"]
    polygons, depths, faces, edges, widths, smooth = [], [], [], [], [], []

    # Triangles are drawn without antialiasing, which would leave light
    # seams between neighbours; lines and dots with.
    def add(items, depth, face, edge, width, antialiased=True):
        polygons.extend(items)
        depths.append(depth)
        faces.append(face)
        edges.append(edge)
        widths.append(np.full(len(items), width))
        smooth.append(np.full(len(items), antialiased))

    triangles, surface_of = _tagged(scene.surfaces, 3)
    segments, _ = _tagged(scene.segments, 2)
    if three_d:
        triangles, surface_of = _refined(triangles, surface_of, axes, limit,
                                         2 * MAX_TRIANGLES)
        segments, _ = _refined(segments, np.zeros(len(segments), int), axes,
                               limit, MAX_TRIANGLES)
    if len(triangles):
        colours = np.array([palette(i % palette.N) for i in
                            range(len(scene.surfaces))])[surface_of]
        colours[:, :3] *= _shades(triangles, light)[:, None]
        add(triangles @ axes[:2].T, triangles.mean(axis=1) @ axes[2],
            colours, colours, 0.6, antialiased=False)
    black = np.array([0.0, 0.0, 0.0, 1.0])
    if len(segments):
        add(segments @ axes[:2].T, segments.mean(axis=1) @ axes[2] + lift,
            np.zeros((len(segments), 4)), np.tile(black, (len(segments), 1)),
            1.4)
    if len(scene.corners):
        angles = np.linspace(0, 2 * np.pi, 9)[:-1]
        dot = 0.006 * extent * np.column_stack([np.cos(angles),
                                                np.sin(angles)])
        centres = scene.corners @ axes[:2].T
        add(centres[:, None, :] + dot, scene.corners @ axes[2] + 2 * lift,
            np.tile(black, (len(centres), 1)),
            np.tile(black, (len(centres), 1)), 0.5)

    figure = Figure(figsize=SIZE_INCHES, dpi=DPI)
    FigureCanvasAgg(figure)
    plot = figure.add_subplot()
    plot.set_aspect("equal")
    plot.set_axis_off()
    if title:
        plot.set_title(title, fontsize=10)
    if polygons:
        order = np.argsort(np.concatenate(depths), kind="stable")
        plot.add_collection(PolyCollection(
            [polygons[i] for i in order],
            facecolors=np.concatenate(faces)[order],
            edgecolors=np.concatenate(edges)[order],
            linewidths=np.concatenate(widths)[order],
            antialiaseds=np.concatenate(smooth)[order]))
        plot.autoscale_view()
    figure.savefig(path, bbox_inches="tight")
    return scene.nb_triangles, total
