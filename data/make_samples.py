"""Writes the sample files of the `quarn` command into this folder.

- plate_with_hole.stl: a triangle soup (binary STL) of a square plate with
  a round hole through it, a part whose sharp edges are the rims of its
  faces;
- two_regions.msh: tetrahedra of a box cut in two regions, tagged with
  Gmsh physical groups 1 and 2.

Run with `python3 data/make_samples.py`; the output only depends on the
constants below.
"""
import pathlib

import meshio
import numpy as np

HERE = pathlib.Path(__file__).resolve().parent

# Plate: half-width, thickness, hole radius; divisions around the hole (a
# multiple of 8 so that the square's corners are vertices), across the
# plate from the hole to the rim, and through the thickness.
PLATE_HALF_WIDTH = 20.0
PLATE_THICKNESS = 8.0
HOLE_RADIUS = 7.0
AROUND = 48
ACROSS = 5
THROUGH = 3

# Box of two regions: cells along x, y and z of the unit-cube grid, and the
# x where region 1 gives way to region 2.
BOX_CELLS = (8, 4, 4)
REGION_BORDER_X = 4


def oriented(triangles, points, outward):
    """Returns the triangles flipped where their normal points against
    `outward` (one direction per triangle)."""
    a, b, c = (points[triangles[:, i]] for i in range(3))
    normals = np.cross(b - a, c - a)
    flip = np.einsum("ij,ij->i", normals, outward) < 0
    result = triangles.copy()
    result[flip] = result[flip][:, [0, 2, 1]]
    return result


def ring_quads(rows, columns, closed):
    """Returns the triangles of a grid of (rows + 1) x columns vertices,
    vertex (r, c) numbered r * columns + c, closed around the columns."""
    r, c = np.meshgrid(np.arange(rows), np.arange(columns if closed
                                                   else columns - 1),
                       indexing="ij")
    r, c = r.ravel(), c.ravel()
    c1 = (c + 1) % columns
    a, b = r * columns + c, r * columns + c1
    d, e = (r + 1) * columns + c, (r + 1) * columns + c1
    return np.concatenate([np.column_stack([a, b, e]),
                           np.column_stack([a, e, d])])


def plate_with_hole(around=AROUND, across=ACROSS, through=THROUGH):
    """Returns (points, triangles) of the plate, each face triangulated on
    its own: a soup whose faces only share points, as STL files hold;
    4 * around * (across + through) triangles."""
    angles = 2 * np.pi * np.arange(around) / around
    circle = HOLE_RADIUS * np.column_stack([np.cos(angles), np.sin(angles)])
    square = (PLATE_HALF_WIDTH * np.column_stack([np.cos(angles),
                                                  np.sin(angles)])
              / np.max(np.abs([np.cos(angles), np.sin(angles)]), axis=0)
              [:, None])
    parts = []

    def add(points, triangles, outward):
        parts.append(points[oriented(triangles, points, outward)])

    # Top and bottom: rings from the hole to the square rim.
    steps = np.linspace(0, 1, across + 1)
    flat = np.concatenate([(1 - s) * circle + s * square for s in steps])
    faces = ring_quads(across, around, closed=True)
    for z, direction in ((PLATE_THICKNESS, 1.0), (0.0, -1.0)):
        points = np.column_stack([flat, np.full(len(flat), z)])
        add(points, faces, np.tile([0.0, 0.0, direction], (len(faces), 1)))

    # Walls: the hole and the four sides of the rim, layer by layer.
    heights = np.linspace(0, PLATE_THICKNESS, through + 1)
    walls = ring_quads(through, around, closed=True)
    for ring, sign in ((circle, -1.0), (square, 1.0)):
        points = np.column_stack([np.tile(ring, (through + 1, 1)),
                                  np.repeat(heights, around)])
        centres = points[walls].mean(axis=1)
        outward = sign * np.column_stack([centres[:, :2],
                                          np.zeros(len(walls))])
        if ring is square:
            # Outward from a side is along the axis of its largest
            # coordinate.
            major = np.abs(centres[:, :2]).argmax(axis=1)
            outward = np.zeros_like(outward)
            outward[np.arange(len(walls)), major] = np.sign(
                centres[np.arange(len(walls)), major])
        add(points, walls, outward)

    soup = np.concatenate(parts).reshape(-1, 3)
    return soup, np.arange(len(soup)).reshape(-1, 3)


def two_region_box():
    """Returns (points, tetrahedra, regions) of a box of unit cubes, each
    cut into six tetrahedra around its main diagonal (so that neighbouring
    cubes share their facets), region 1 left of REGION_BORDER_X and 2
    right of it."""
    nx, ny, nz = BOX_CELLS
    grid = np.stack(np.meshgrid(np.arange(nx + 1), np.arange(ny + 1),
                                np.arange(nz + 1), indexing="ij"), axis=-1)
    points = grid.reshape(-1, 3).astype(np.float64)

    def index(i, j, k):
        return (i * (ny + 1) + j) * (nz + 1) + k

    cubes = np.stack(np.meshgrid(np.arange(nx), np.arange(ny), np.arange(nz),
                                 indexing="ij"), axis=-1).reshape(-1, 3)
    unit = np.eye(3, dtype=np.int64)
    tetrahedra = []
    for first, second in ((0, 1), (0, 2), (1, 0), (1, 2), (2, 0), (2, 1)):
        path = [cubes, cubes + unit[first], cubes + unit[first]
                + unit[second], cubes + 1]
        tetrahedra.append(np.column_stack([index(*p.T) for p in path]))
    tetrahedra = np.concatenate(tetrahedra)
    # Give every tetrahedron a positive volume.
    a, b, c, d = (points[tetrahedra[:, i]] for i in range(4))
    negative = np.einsum("ij,ij->i", np.cross(b - a, c - a), d - a) < 0
    tetrahedra[negative] = tetrahedra[negative][:, [0, 2, 1, 3]]
    centres_x = points[tetrahedra].mean(axis=1)[:, 0]
    regions = np.where(centres_x < REGION_BORDER_X, 1, 2).astype(np.int32)
    return points, tetrahedra, regions


def main():
    points, triangles = plate_with_hole()
    meshio.write(HERE / "plate_with_hole.stl",
                 meshio.Mesh(points, [("triangle", triangles)]),
                 binary=True)
    points, tetrahedra, regions = two_region_box()
    meshio.write(HERE / "two_regions.msh",
                 meshio.Mesh(points, [("tetra", tetrahedra)],
                             cell_data={"gmsh:physical": [regions],
                                        "gmsh:geometrical": [regions]}),
                 file_format="gmsh22", binary=False)


if __name__ == "__main__":
    main()
