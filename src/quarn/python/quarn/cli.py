"""The `quarn` command: mesh files in, a topological model out.

    quarn brep INPUT... [--angle DEG] [--tolerance DIST] [--map FILE]
               [-o OUT]...
    quarn section INPUT... [--angle DEG] [--tolerance DIST] [--map FILE]
                  [-o OUT]...
    quarn solid INPUT [--regions NAME] [-o OUT]...
    quarn info MODEL [-o OUT]...
    quarn check MODEL [--strict]

Inputs are any mesh file meshio reads; outputs are the native model file
(.oq_brep, .oq_sctn) or a VTU of every component, and with --png a
picture. Every model is checked (check_topology) and the summary lists
what the check finds. The summary goes to stdout (--json for scripts),
progress and warnings to stderr. Exit codes: 0 done, 2 a problem of the
input or the options (told on one line), 1 a failure of the library, or a
model that fails its check under --strict (always for `quarn check`).
"""
import argparse
import json
import os
import sys
import traceback

import quarn

from . import _cli_inputs as inputs
from . import _cli_mapping as mapping
from . import _cli_outputs as outputs
from ._cli_common import BAD_INPUT, FAILURE, CommandError, Report
from .arrays import REGION_ATTRIBUTE

DESCRIPTION = """Turns mesh files into boundary-representation models with
explicit topology (corners, lines, surfaces, blocks), writes them as native
model files or VTU, draws them, and prints a summary."""

EPILOG = """Exit codes: 0 done; 2 a problem of the input or the options,
told on one line naming the file; 1 a failure of the library (--debug
shows where), or a model that fails its topology check under --strict."""


def _add_common(parser, angle=False):
    parser.add_argument(
        "-o", "--output", action="append", default=[], metavar="OUT",
        help="write the model to OUT: the native file (.oq_brep for a "
             "BRep, .oq_sctn for a Section) or a VTU of every component "
             "(.vtu) with the cell fields component_id, component_type "
             "(0 corner, 1 line, 2 surface, 3 block) and component_index "
             "(the numbering of the summary); may be repeated")
    parser.add_argument(
        "--png", metavar="FILE",
        help="draw the model into the PNG file FILE (surfaces coloured "
             "per component, lines black, corners as dots)")
    parser.add_argument("--json", action="store_true",
                        help="print the summary as JSON")
    parser.add_argument("-q", "--quiet", action="store_true",
                        help="no progress lines (warnings still show)")
    parser.add_argument("--debug", action="store_true",
                        help="show the library's debug log and the "
                             "traceback of a failure")
    parser.add_argument(
        "--strict", action="store_true",
        help="exit with 1 when the model fails its topology check (lines "
             "in several pieces, surfaces or blocks not closed...); "
             "without it the violations are listed and the exit code is 0")
    if angle:
        parser.add_argument(
            "--angle", type=float, metavar="DEG",
            help="then add sharp features: lines where neighbouring "
                 "polygons meet at DEG degrees or less (180 is flat, a box "
                 "edge 90), corners where line edges turn that sharply")


def _add_region_option(parser):
    parser.add_argument(
        "--regions", metavar="NAME",
        help="cell data holding the region tags (default: the first of "
             "gmsh:physical, gmsh:geometrical, CellEntityIds, medit:ref, "
             "region, obj:group_ids the file has with more than one "
             "value)")


def build_parser():
    parser = argparse.ArgumentParser(
        prog="quarn", description=DESCRIPTION, epilog=EPILOG)
    commands = parser.add_subparsers(dest="command", metavar="COMMAND")

    for name, kind, note in (
            ("brep", "BRep", "a 3D model"),
            ("section", "Section", "a 2D model; z is ignored, with a "
                                   "warning when it is not constant")):
        command = commands.add_parser(
            name, help=f"separate meshes into {note}",
            description=f"Reads every INPUT, takes its vertex, line and "
                        f"surface cells as point sets, curves and surfaces "
                        f"(one per cell block, or one per region tag when "
                        f"the file has one), and joins them into a {kind} "
                        f"({note}).", epilog=EPILOG)
        command.add_argument("inputs", nargs="+", metavar="INPUT",
                             help="mesh file (stl, obj, ply, off, vtk, vtu, "
                                  "msh, ...)")
        _add_region_option(command)
        command.add_argument(
            "--tolerance", type=float, metavar="DIST",
            help="join input vertices closer than DIST (default: a "
                 "millionth of the largest extent of the inputs, so that "
                 "units and placement do not matter)")
        command.add_argument(
            "--map", metavar="FILE",
            help="write the input surfaces back into the VTU file FILE, "
                 "each polygon with cell data 'surface' (the index of the "
                 "model surface it went to, -1 when deleted) and each point "
                 "with point data 'unique_vertex'")
        _add_common(command, angle=True)

    command = commands.add_parser(
        "solid", help="tetrahedra with region tags into a 3D model",
        description="Reads the tetrahedra of INPUT and makes a BRep whose "
                    "blocks are its regions: the border of the solid and "
                    "the facets between regions become surfaces.",
        epilog=EPILOG)
    command.add_argument("inputs", nargs=1, metavar="INPUT",
                         help="tetrahedral mesh file (vtu, msh, ...)")
    _add_region_option(command)
    _add_common(command)

    command = commands.add_parser(
        "info", help="summary of a saved model",
        description="Loads a native model file (.oq_brep or .oq_sctn) and "
                    "prints its summary; -o and --png convert it.",
        epilog=EPILOG)
    command.add_argument("inputs", nargs=1, metavar="MODEL",
                         help="native model file")
    _add_common(command)

    command = commands.add_parser(
        "check", help="topology check of a saved model",
        description="Loads a native model file (.oq_brep or .oq_sctn), "
                    "checks its topology and lists what is wrong: unique "
                    "vertices that disagree, lines that are not one path "
                    "between corners or one loop, corners off their lines, "
                    "surface borders on no line, surfaces in several "
                    "pieces, blocks their surfaces do not close. Exits "
                    "with 1 when anything is found.",
        epilog=EPILOG)
    command.add_argument("inputs", nargs=1, metavar="MODEL",
                         help="native model file")
    _add_common(command)
    return parser


def _conversion(name, needed_for):
    """Returns the function `name` of the conversion module, which this
    build may lack."""
    function = getattr(quarn.conversion, name, None)
    if function is None:
        raise CommandError(None, f"{needed_for} needs {name}, which this "
                                 "build of the conversion module lacks",
                           code=FAILURE)
    return function


def _separate_meshes(arguments, report, dimension):
    """Reads the inputs of `brep` (dimension 3) or `section` (2) and
    returns the point sets, curves and surfaces of all of them."""
    read = []
    with report.stage("read", "reading " + ", ".join(arguments.inputs)):
        for path in arguments.inputs:
            read.append((path, inputs.read_file(path, report)))

    meshes = ([], [], [])
    with report.stage("meshes", "building meshes"):
        points = inputs.input_points(read, dimension, report)
        for (path, mesh), file_points in zip(read, points):
            found = inputs.boundary_meshes(mesh, path, file_points,
                                           dimension, arguments.regions)
            for kind, items in enumerate(found.meshes):
                meshes[kind].extend(items)
            if found.skipped:
                report.warn(f"{path}: cells left out: " + ", ".join(
                    f"{n} {t}" for t, n in found.skipped.items()))
            report.progress(
                f"{path}: {len(found.meshes[0])} point sets, "
                f"{len(found.meshes[1])} curves, {len(found.meshes[2])} "
                "surfaces" + (f" (one per value of {found.region_tag})"
                              if found.region_tag else ""))
    return meshes


def _run_separate(arguments, report, dimension):
    meshes = _separate_meshes(arguments, report, dimension)
    kind = "BRep" if dimension == 3 else "Section"
    sharp = None
    if arguments.angle is not None:
        sharp = _conversion(f"add_{kind.lower()}_sharp_features",
                            "--angle")
    convert = (quarn.convert_meshes_into_brep if dimension == 3
               else quarn.convert_meshes_into_section)
    tolerance = arguments.tolerance or 0.
    if not 0 <= tolerance < float("inf"):
        raise CommandError(None, f"--tolerance {tolerance:g}: a distance "
                                 "is a finite number, 0 or more")
    map_path = arguments.map
    if map_path is not None:
        # The same steps, keeping what became of every input element.
        convert = _conversion(f"convert_meshes_into_{kind.lower()}"
                              "_with_mappings", "--map")
        if sharp is not None:
            sharp = _conversion(f"add_{kind.lower()}_sharp_features"
                                "_with_mappings", "--map")
    with report.stage("convert", f"converting {sum(map(len, meshes))} "
                                 f"meshes into a {kind}"):
        model = convert(*meshes, tolerance)
        if map_path is not None:
            model, mappings = model
    later = None
    if sharp is not None:
        with report.stage("sharp features", "adding sharp features at "
                                            f"{arguments.angle:g} degrees "
                                            "or less"):
            model = sharp(model, arguments.angle)
            if map_path is not None:
                model, records = model
                later = {record["mesh"]: record for record in records}
    if map_path is not None:
        surfaces = meshes[2]
        with report.stage("map", f"writing {map_path}"):
            mapping.write_map(map_path, surfaces,
                              mappings[len(meshes[0]) + len(meshes[1]):],
                              later)
    return model, {}


def _run_solid(arguments, report):
    path = arguments.inputs[0]
    with report.stage("read", f"reading {path}"):
        mesh = inputs.read_file(path, report)
    with report.stage("meshes", "building the solid"):
        solid, tag, others = inputs.tetrahedral_solid(mesh, path,
                                                      arguments.regions)
        if others:
            report.progress(f"{path}: cells left out: " + ", ".join(
                f"{n} {t}" for t, n in others.items()))
        if tag is None:
            report.warn(f"{path}: no region tag, the solid is one region")
    facets_of = _conversion("surface_facets_from_attribute", "quarn solid")
    convert = _conversion("convert_solid_elements_into_brep", "quarn solid")
    with report.stage("convert", f"converting {solid.nb_polyhedra()} "
                                 "tetrahedra into a BRep"):
        facets = facets_of(solid, REGION_ATTRIBUTE) if tag else []
        model = convert(solid, [], [], facets)
    return model, {"region_tag": tag}


def _run_info(arguments, report):
    path = arguments.inputs[0]
    loaders = {".oq_brep": quarn.load_brep, ".oq_sctn": quarn.load_section}
    extension = next((e for e in loaders if path.lower().endswith(e)), None)
    if extension is None:
        raise CommandError(path, "not a native model file: the command "
                                 "reads .oq_brep and .oq_sctn files")
    with report.stage("load", f"loading {path}"):
        try:
            model = loaders[extension](path)
        except quarn.QuarnError as error:
            raise CommandError(path, str(error)) from error
    return model, {}


def _kind_of_command(arguments):
    if arguments.command == "section":
        return "Section"
    if arguments.command in ("info", "check"):
        return "Section" if arguments.inputs[0].lower().endswith(
            ".oq_sctn") else "BRep"
    return "BRep"


def run(arguments, report):
    """Runs a parsed command; returns the result the summary shows."""
    outputs.check_outputs(arguments.output, _kind_of_command(arguments))
    mapping.check_map_path(getattr(arguments, "map", None))
    angle = getattr(arguments, "angle", None)
    if angle is not None and not 0 <= angle <= 180:
        raise CommandError(None, f"--angle {angle:g}: the angle between two "
                                 "polygons is from 0 to 180 degrees")
    quarn.set_log_level("debug" if arguments.debug else "warn")

    try:
        if arguments.command == "brep":
            model, extra = _run_separate(arguments, report, 3)
        elif arguments.command == "section":
            model, extra = _run_separate(arguments, report, 2)
        elif arguments.command == "solid":
            model, extra = _run_solid(arguments, report)
        else:
            model, extra = _run_info(arguments, report)
    except quarn.InvalidInputError as error:
        raise CommandError(", ".join(arguments.inputs), str(error)) \
            from error

    if arguments.command == "check":
        arguments.strict = True
    with report.stage("check", "checking the topology"):
        violations = quarn.check_topology(model)
    if violations:
        report.warn(f"the model fails its topology check: "
                    f"{len(violations)} violation(s), listed in the summary")

    result = {"command": arguments.command, "inputs": arguments.inputs}
    result.update(outputs.summary(model))
    result.update(extra)
    result["violations"] = [{"kind": v.kind, "message": v.message}
                            for v in violations]
    written = list(arguments.output)
    if written:
        with report.stage("write", "writing " + ", ".join(written)):
            for path in written:
                outputs.write_model(model, path)
    if getattr(arguments, "map", None):
        written.append(arguments.map)
    if arguments.png:
        from ._cli_picture import draw_model
        with report.stage("draw", f"drawing {arguments.png}"):
            counts = outputs.counts_text(result["counts"])
            drawn, total = draw_model(model, arguments.png,
                                      title=f"{result['model']}: {counts}")
        if drawn < total:
            report.progress(f"drew {drawn} of {total} triangles "
                            "(decimated for the picture only)")
        written.append(arguments.png)
    result["outputs"] = written
    result["stages"] = [{"stage": name, "seconds": round(seconds, 4)}
                        for name, seconds in report.stages]
    result["seconds"] = round(report.elapsed(), 4)
    result["warnings"] = report.warnings
    return result


def main(argv=None):
    """Runs the command line `argv` (default: the process's); returns the
    exit code."""
    parser = build_parser()
    arguments = parser.parse_args(argv)
    if arguments.command is None:
        parser.print_help(sys.stderr)
        return BAD_INPUT
    report = Report(quiet=arguments.quiet)
    try:
        result = run(arguments, report)
    except CommandError as error:
        if arguments.debug:
            traceback.print_exc()
        print(f"quarn {arguments.command}: error: {error}", file=sys.stderr)
        return error.code
    except KeyboardInterrupt:
        print(f"quarn {arguments.command}: interrupted", file=sys.stderr)
        return 130
    except Exception as error:  # noqa: BLE001 -- reported on one line
        if arguments.debug:
            traceback.print_exc()
        detail = " ".join(str(error).split()) or type(error).__name__
        hint = "" if arguments.debug else " (--debug shows where)"
        print(f"quarn {arguments.command}: failure: {detail}{hint}",
              file=sys.stderr)
        return FAILURE
    try:
        print(json.dumps(result, indent=2) if arguments.json
              else outputs.summary_text(result), flush=True)
    except BrokenPipeError:
        # The reader of the summary went away (`quarn ... | head`): stop
        # quietly, without a second error when Python flushes at exit.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return FAILURE
    if arguments.strict and result["violations"]:
        return FAILURE
    report.progress("done")
    return 0


if __name__ == "__main__":
    sys.exit(main())
