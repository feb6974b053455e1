"""The quarn command, run as a user runs it: `python3 -m quarn` in a
subprocess, on small files written here in each format."""
import json
import subprocess
import sys

import meshio
import numpy as np
import pytest

import quarn


def run(*arguments):
    """Runs the command; returns (exit code, stdout, stderr)."""
    done = subprocess.run(
        [sys.executable, "-m", "quarn", *map(str, arguments)],
        capture_output=True, text=True, timeout=300)
    return done.returncode, done.stdout, done.stderr


def run_json(*arguments):
    code, out, err = run(*arguments, "--json")
    assert code == 0, err
    return json.loads(out)


def two_boxes():
    """Returns (points, quads, face tags) of two unit boxes side by side
    along x sharing the face x = 1: 12 points, 11 faces tagged 1 to 11."""
    points = np.array([[x, y, z] for x in (0, 1, 2) for y in (0, 1)
                       for z in (0, 1)], dtype=np.float64)

    def v(x, y, z):
        return 4 * x + 2 * y + z

    quads = [[v(x, 0, 0), v(x, 1, 0), v(x, 1, 1), v(x, 0, 1)]
             for x in (0, 1, 2)]
    for box in (0, 1):
        for y in (0, 1):
            quads.append([v(box, y, 0), v(box + 1, y, 0), v(box + 1, y, 1),
                          v(box, y, 1)])
        for z in (0, 1):
            quads.append([v(box, 0, z), v(box, 1, z), v(box + 1, 1, z),
                          v(box + 1, 0, z)])
    return points, np.array(quads), np.arange(1, 12)


def two_box_triangles():
    points, quads, tags = two_boxes()
    triangles = np.concatenate([quads[:, [0, 1, 2]], quads[:, [0, 2, 3]]])
    return points, triangles, np.tile(tags, 2)


def write_two_boxes(folder, extension):
    """Writes the two boxes as triangles: STL and OBJ untagged, VTU and
    MSH with the face of each triangle as region tag."""
    points, triangles, tags = two_box_triangles()
    path = folder / f"boxes.{extension}"
    cells = [("triangle", triangles)]
    if extension == "vtu":
        meshio.write(path, meshio.Mesh(points, cells,
                                       cell_data={"CellEntityIds": [tags]}))
    elif extension == "msh":
        meshio.write(path, meshio.Mesh(
            points, cells, cell_data={"gmsh:physical": [tags],
                                      "gmsh:geometrical": [tags]}),
            file_format="gmsh22", binary=False)
    else:
        meshio.write(path, meshio.Mesh(points, cells))
    return path


# Untagged, the 22 triangles are one surface whose shared face, where
# three sheets meet, is cut off along its border: 3 surfaces, the border
# loop as 1 line, no corner. Tagged per face, every face is a surface,
# every box edge a line, every box vertex (3 or more faces) a corner.
UNTAGGED = {"corners": 0, "lines": 1, "surfaces": 3, "blocks": 2,
            "model_boundaries": 1}
PER_FACE = {"corners": 12, "lines": 20, "surfaces": 11, "blocks": 2,
            "model_boundaries": 1}


@pytest.mark.parametrize("extension, counts", [
    ("stl", UNTAGGED), ("obj", UNTAGGED), ("vtu", PER_FACE),
    ("msh", PER_FACE)])
def test_brep_counts_from_each_format(tmp_path, extension, counts):
    path = write_two_boxes(tmp_path, extension)
    result = run_json("brep", path)
    assert result["model"] == "BRep"
    assert result["counts"] == counts
    # Each block is closed by the surfaces of its own box; the two share
    # the middle one.
    first, second = (set(block["boundary_surfaces"])
                     for block in result["blocks"])
    assert len(first & second) == 1
    assert len(first | second) == counts["surfaces"]
    assert result["warnings"] == []


def test_outputs_summary_and_progress(tmp_path):
    source = write_two_boxes(tmp_path, "msh")
    vtu, native, png = (tmp_path / name for name in
                        ("boxes_model.vtu", "boxes.oq_brep", "boxes.png"))
    code, out, err = run("brep", source, "-o", vtu, "-o", native,
                         "--png", png)
    assert code == 0, err
    # The text summary: counts, the blocks and the stages with times.
    assert "corners" in out and " 12\n" in out
    assert "block 0: boundary surfaces" in out
    assert "topology check: sound" in out
    assert "stages: read" in out and "convert" in out and "draw" in out
    # Progress on stderr, stage by stage with the elapsed time.
    progress = err.splitlines()
    assert progress[0].startswith("[") and "s] reading" in progress[0]
    assert any("converting 11 meshes into a BRep" in line
               for line in progress)

    # The VTU: every component's cells with its id, type and index.
    written = meshio.read(vtu)
    fields = {name: np.concatenate(values)
              for name, values in written.cell_data.items()}
    kinds = fields["component_type"]
    assert (kinds == 0).sum() == 12      # one vertex per corner
    assert (kinds == 1).sum() == 20      # one edge per line
    assert (kinds == 2).sum() == 22      # the triangles of the surfaces
    # component_id counts corners, lines then surfaces in model order.
    np.testing.assert_array_equal(
        fields["component_id"],
        fields["component_index"] + np.array([0, 12, 32])[kinds])
    assert set(fields["component_index"][kinds == 2]) == set(range(11))

    # The native file reads back with the same summary, and passes the
    # check.
    saved = run_json("info", native)
    assert saved["counts"] == PER_FACE
    assert saved["blocks"] == run_json("brep", source)["blocks"]
    checked = run_json("check", native)
    assert checked["violations"] == []
    assert [s["stage"] for s in checked["stages"]] == ["load", "check"]

    from matplotlib.image import imread
    picture = imread(png)
    assert picture.shape[0] > 200 and picture.shape[1] > 200
    rgb = picture[..., :3].reshape(-1, 3)
    # Lines in black, and surfaces in several colours (not greys).
    assert (rgb.max(axis=1) < 0.1).sum() > 100
    coloured = rgb[rgb.max(axis=1) - rgb.min(axis=1) > 0.2]
    assert len(np.unique(np.round(coloured, 1), axis=0)) >= 6


def test_map_writes_where_each_input_triangle_went(tmp_path):
    path = write_two_boxes(tmp_path, "stl")
    out = tmp_path / "map.vtu"
    result = run_json("brep", path, "--angle", "100", "--map", out)
    assert result["counts"] == PER_FACE
    assert str(out) in result["outputs"]
    written = meshio.read(out)
    _, triangles, tags = two_box_triangles()
    surface = np.concatenate(written.cell_data["surface"])
    assert len(surface) == len(triangles)
    # The triangles of one box face went to one surface, and each face to
    # its own: every surface of the model is reached.
    by_face = {tag: set(surface[tags == tag]) for tag in np.unique(tags)}
    assert all(len(surfaces) == 1 for surfaces in by_face.values())
    assert len({s for surfaces in by_face.values() for s in surfaces}) == \
        PER_FACE["surfaces"]
    # Colocated points share their unique vertex: one per box corner.
    unique = written.point_data["unique_vertex"]
    assert (unique >= 0).all()
    points = [tuple(p) for p in written.points]
    for place in set(points):
        assert len({unique[i] for i, p in enumerate(points)
                    if p == place}) == 1
    assert len(set(unique)) == 12


def test_quiet_json_and_stage_times(tmp_path):
    source = write_two_boxes(tmp_path, "stl")
    code, out, err = run("brep", source, "--json", "--quiet",
                         "-o", tmp_path / "out.vtu")
    assert code == 0
    assert err == ""
    result = json.loads(out)
    assert [s["stage"] for s in result["stages"]] == \
        ["read", "meshes", "convert", "check", "write"]
    assert all(s["seconds"] >= 0 for s in result["stages"])
    assert result["seconds"] >= sum(s["seconds"] for s in result["stages"])
    assert result["outputs"] == [str(tmp_path / "out.vtu")]


def test_section_in_two_regions_and_z(tmp_path):
    # A 2 x 1 rectangle of two squares tagged 1 and 2, at z = 5: the
    # middle edge between them becomes a line ending at two corners,
    # which cut the border into two more lines.
    points = np.array([[x, y, 5.0] for y in (0, 1) for x in (0, 1, 2)])
    quads = np.array([[0, 1, 4, 3], [1, 2, 5, 4]])
    flat = tmp_path / "rectangle.vtu"
    meshio.write(flat, meshio.Mesh(points, [("quad", quads)],
                                   cell_data={"region": [[1, 2]]}))
    result = run_json("section", flat, "-o", tmp_path / "out.oq_sctn")
    assert result["model"] == "Section"
    assert result["counts"] == {"corners": 2, "lines": 3, "surfaces": 2,
                                "model_boundaries": 1}
    assert result["warnings"] == []
    assert run_json("info", tmp_path / "out.oq_sctn")["counts"] == \
        result["counts"]

    # Varying z is dropped with a warning; beside a 2D file it is an error.
    tilted = tmp_path / "tilted.vtu"
    points[:, 2] = points[:, 0]
    meshio.write(tilted, meshio.Mesh(points, [("quad", quads)]))
    result = run_json("section", tilted)
    assert result["counts"]["surfaces"] == 1
    assert any("z is not constant" in w for w in result["warnings"])
    planar = tmp_path / "planar.su2"
    meshio.write(planar, meshio.Mesh(points[:, :2], [("quad", quads)]))
    code, out, err = run("section", planar, tilted, "--quiet")
    assert code == 2
    assert err.strip() == (f"quarn section: error: {tilted}: mixed 2D/3D "
                           f"input: z varies here (from 0 to 2) while "
                           f"{planar} is 2D")


def write_cube_tetrahedra(path, **cell_data):
    from conftest import cube_arrays
    points, tetrahedra = cube_arrays()
    meshio.write(path, meshio.Mesh(points, [("tetra", tetrahedra)],
                                   cell_data=cell_data))
    return path


def test_solid_regions_become_blocks(tmp_path):
    # The central tetrahedron (4) apart from the four corner ones, which
    # touch each other only through it: five blocks.
    source = write_cube_tetrahedra(tmp_path / "cube.vtu",
                                   region=[[1, 1, 1, 1, 2]])
    summary = run_json("solid", source, "--quiet", "-o",
                       tmp_path / "cube.oq_brep")
    assert summary["counts"]["blocks"] == 5
    assert run_json("info", tmp_path / "cube.oq_brep")["counts"] == \
        summary["counts"]


def bad_inputs(folder):
    """Returns [(arguments, expected problem)] of inputs the command
    refuses, each file written into `folder`."""
    garbage = folder / "garbage.vtu"
    garbage.write_text("<VTKFile type='UnstructuredGrid'>")
    unknown = folder / "points.xyz"
    unknown.write_text("0 0 0\n")
    no_cells = folder / "cloud.ply"
    meshio.write(no_cells, meshio.Mesh(np.eye(3), []))
    planar = folder / "planar.su2"
    meshio.write(planar, meshio.Mesh(np.array([[0, 0], [1, 0], [0, 1.0]]),
                                     [("triangle", [[0, 1, 2]])]))
    solid = write_cube_tetrahedra(folder / "cube.vtu",
                                  region=[[1, 1, 2, 2, 1]])
    surface = write_two_boxes(folder, "stl")
    missing = folder / "missing.stl"
    return [
        (["brep", missing], f"{missing}: no such file"),
        (["brep", garbage], f"{garbage}: cannot be read"),
        (["brep", unknown], f"{unknown}: unknown format, extension .xyz"),
        (["brep", no_cells], f"{no_cells}: no cells"),
        (["brep", solid], f"{solid}: no point, line or surface cells (it "
                          "has 5 tetra; tetrahedra are for 'quarn solid')"),
        (["brep", surface, planar], f"{planar}: mixed 2D/3D input: 2D "
                                    f"points here, 3D points in {surface}"),
        (["solid", solid, "--regions", "material"],
         f"{solid}: no numeric cell tag 'material' on its cells (cell "
         "data: region)"),
        (["solid", surface], f"{surface}: no tetrahedra (it has 22 "
                             "triangle)"),
        (["info", surface], f"{surface}: not a native model file"),
        (["brep", surface, "-o", folder / "out.oq_sctn"],
         f"{folder / 'out.oq_sctn'}: a BRep is saved as .oq_brep"),
        (["brep", surface, "--map", folder / "map.obj"],
         f"{folder / 'map.obj'}: --map writes a .vtu file"),
        (["brep", surface, "--tolerance", "-1"],
         "--tolerance -1: a distance is a finite number, 0 or more"),
        (["brep", surface, "-o", folder / "out.obj"],
         f"{folder / 'out.obj'}: unknown output format"),
        (["brep", surface, "-o", folder / "none" / "out.vtu"],
         f"{folder / 'none' / 'out.vtu'}: no folder"),
    ]


def test_bad_input_is_one_line_naming_file_and_problem(tmp_path):
    for arguments, problem in bad_inputs(tmp_path):
        code, out, err = run(*arguments, "--quiet")
        assert (code, out) == (2, ""), (arguments, err)
        assert err.startswith(f"quarn {arguments[0]}: error: {problem}"), \
            (arguments, err)
        assert len(err.splitlines()) == 1, err


def test_debug_shows_the_traceback(tmp_path):
    code, _, err = run("brep", tmp_path / "missing.stl", "--debug")
    assert code == 2
    assert "Traceback" in err
    assert err.splitlines()[-1].endswith("missing.stl: no such file")


@pytest.mark.parametrize("command, option", [
    ("brep", "--angle"), ("section", "--angle"), ("solid", "--regions"),
    ("info", "--png"), ("check", "--strict"), ("brep", "--strict"),
    ("brep", "--map"), ("section", "--tolerance")])
def test_each_command_has_help(capsys, command, option):
    from quarn.cli import main
    with pytest.raises(SystemExit) as stop:
        main([command, "--help"])
    assert stop.value.code == 0
    assert option in capsys.readouterr().out


def test_no_command_prints_help_and_fails(capsys):
    from quarn.cli import main
    assert main([]) == 2
    assert "brep" in capsys.readouterr().err


def test_large_models_are_decimated_for_the_picture_only(tmp_path,
                                                         monkeypatch):
    from conftest import grid_arrays
    from quarn import _cli_picture as picture
    points, triangles = grid_arrays(30, 20)
    section = quarn.convert_meshes_into_section(
        [], [], [quarn.surface(points, triangles)])
    monkeypatch.setattr(picture, "MAX_TRIANGLES", 200)
    drawn, total = picture.draw_model(section, tmp_path / "grid.png")
    assert total == 1200
    assert 50 < drawn <= 300
    assert (tmp_path / "grid.png").stat().st_size > 0
    assert section.surfaces()[0].mesh().nb_polygons() == 1200

    # The decimated surface still covers the 30 x 20 rectangle, without
    # flat triangles, and its border line keeps its length.
    scene = picture._Scene(section)
    scene.decimate(200)
    triangles = scene.surfaces[0]
    areas = np.linalg.norm(np.cross(triangles[:, 1] - triangles[:, 0],
                                    triangles[:, 2] - triangles[:, 0]),
                           axis=1) / 2
    assert areas.min() > 0
    assert areas.sum() == pytest.approx(600, rel=0.05)
    segments = np.concatenate(scene.segments)
    length = np.linalg.norm(segments[:, 1] - segments[:, 0], axis=1).sum()
    assert length == pytest.approx(100, rel=0.05)
