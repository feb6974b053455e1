"""What the `quarn` command gives back: the summary of a model (as text or
JSON) and the model files (native, or VTU for ParaView)."""
import os

import meshio
import numpy as np

import quarn_py_platform as platform

from ._cli_common import CommandError
from .meshio_conversion import COMPONENT_ID_FIELD, to_meshio

# Cell fields of the VTU besides COMPONENT_ID_FIELD: the component type of
# each cell (COMPONENT_TYPES order) and the component's position among
# those of its type, the numbering of the summary.
COMPONENT_TYPE_FIELD = "component_type"
COMPONENT_INDEX_FIELD = "component_index"
COMPONENT_TYPES = ("corner", "line", "surface", "block")

NATIVE_EXTENSIONS = {"BRep": ".oq_brep", "Section": ".oq_sctn"}
OUTPUT_EXTENSIONS = tuple(NATIVE_EXTENSIONS.values()) + (".vtu",)


def model_kind(model):
    return "BRep" if isinstance(model, platform.BRep) else "Section"


def check_outputs(paths, kind):
    """Checks, before any work, that every output of a `kind` model
    ("BRep" or "Section") has an extension the command writes and a
    folder to go in."""
    for path in paths:
        extension = os.path.splitext(path)[1].lower()
        if extension not in OUTPUT_EXTENSIONS:
            raise CommandError(path, "unknown output format: the outputs "
                                     "are " + ", ".join(OUTPUT_EXTENSIONS))
        if extension in NATIVE_EXTENSIONS.values() \
                and extension != NATIVE_EXTENSIONS[kind]:
            raise CommandError(path, f"a {kind} is saved as "
                                     f"{NATIVE_EXTENSIONS[kind]}")
        folder = os.path.dirname(os.path.abspath(path))
        if not os.path.isdir(folder):
            raise CommandError(path, f"no folder {folder} to write into")


def _counts(model):
    counts = {"corners": model.nb_corners(), "lines": model.nb_lines(),
              "surfaces": model.nb_surfaces()}
    if isinstance(model, platform.BRep):
        counts["blocks"] = model.nb_blocks()
    counts["model_boundaries"] = model.nb_model_boundaries()
    return counts


def _blocks(model):
    """Returns, per block, its boundary and internal surfaces as positions
    in the model's surface order."""
    if not isinstance(model, platform.BRep):
        return []
    position = {surface.id: index
                for index, surface in enumerate(model.surfaces())}
    blocks = []
    for index, block in enumerate(model.blocks()):
        blocks.append({
            "block": index,
            "name": block.name,
            "boundary_surfaces": sorted(position[s.id] for s in
                                        model.boundaries(block)
                                        if s.id in position),
            "internal_surfaces": sorted(position[s.id] for s in
                                        model.internals(block)
                                        if s.id in position),
        })
    return blocks


def summary(model):
    """Returns the summary of a model as a dict: its kind, the counts of
    its components and the surfaces of each block."""
    return {"model": model_kind(model), "counts": _counts(model),
            "blocks": _blocks(model)}


_SINGULAR = {"corners": "corner", "lines": "line", "surfaces": "surface",
             "blocks": "block", "model_boundaries": "model boundary"}


def counts_text(counts):
    """Returns "8 corners, 12 lines, 1 surface..." for summary counts."""
    return ", ".join(
        f"{count} {_SINGULAR[name] if count == 1 else name.replace('_', ' ')}"
        for name, count in counts.items())


def _ranges(indices):
    """Returns "0-3, 7, 9-10" for [0, 1, 2, 3, 7, 9, 10]."""
    parts = []
    start = previous = None
    for index in list(indices) + [None]:
        if start is not None and (index is None or index != previous + 1):
            parts.append(str(start) if start == previous
                         else f"{start}-{previous}")
            start = None
        if start is None:
            start = index
        previous = index
    return ", ".join(parts) or "none"


def summary_text(result):
    """Returns the text form of the command's result (see summary)."""
    lines = [f"{result['model']} from {', '.join(result['inputs'])}"]
    if result.get("region_tag"):
        lines[0] += f" (regions: {result['region_tag']})"
    width = max(len(name) for name in result["counts"])
    for name, count in result["counts"].items():
        lines.append(f"  {name.replace('_', ' '):<{width}}  {count:>8}")
    for block in result["blocks"]:
        name = f" '{block['name']}'" if block["name"] else ""
        text = (f"  block {block['block']}{name}: boundary surfaces "
                f"{_ranges(block['boundary_surfaces'])}")
        if block["internal_surfaces"]:
            text += (f"; internal surfaces "
                     f"{_ranges(block['internal_surfaces'])}")
        lines.append(text)
    violations = result.get("violations", [])
    lines.append(f"  topology check: {len(violations)} violation(s)"
                 if violations else "  topology check: sound")
    for violation in violations:
        lines.append(f"    {violation['message']}")
    for path in result["outputs"]:
        lines.append(f"  wrote {path}")
    stages = ", ".join(f"{stage['stage']} {stage['seconds']:.2f} s"
                       for stage in result["stages"])
    lines.append(f"stages: {stages}; total {result['seconds']:.2f} s")
    return "\n".join(lines)


def _vtu_mesh(model):
    """Returns the meshio mesh of every component, its cells carrying the
    component id, type and index fields."""
    mesh = to_meshio(model)
    counts = [model.nb_corners(), model.nb_lines(), model.nb_surfaces()]
    if isinstance(model, platform.BRep):
        counts.append(model.nb_blocks())
    firsts = np.concatenate([[0], np.cumsum(counts)])
    types, indices = [], []
    for ids in mesh.cell_data.get(COMPONENT_ID_FIELD, []):
        kind = np.searchsorted(firsts, ids, side="right") - 1
        types.append(kind.astype(np.int32))
        indices.append((ids - firsts[kind]).astype(np.int32))
    mesh.cell_data[COMPONENT_TYPE_FIELD] = types
    mesh.cell_data[COMPONENT_INDEX_FIELD] = indices
    return mesh


def write_model(model, path):
    """Writes a model to `path`: the native file for its own extension,
    else a VTU."""
    try:
        if path.lower().endswith(".vtu"):
            meshio.write(path, _vtu_mesh(model), file_format="vtu")
        elif isinstance(model, platform.BRep):
            platform.save_brep(model, path)
        else:
            platform.save_section(model, path)
    except OSError as error:
        raise CommandError(path, f"cannot be written: {error.strerror}") \
            from error
    except platform.QuarnError as error:
        raise CommandError(path, f"cannot be written: {error}") from error
