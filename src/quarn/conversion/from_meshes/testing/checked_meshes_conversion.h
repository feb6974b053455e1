#pragma once

#include <functional>
#include <vector>

#include <quarn/conversion/from_meshes/detail/meshes_assembly.h>
#include <quarn/conversion/from_meshes/meshes_conversion.h>
#include <quarn/conversion/testing/mapping_contract.h>

namespace quarn {
namespace testing {
// Converts `meshes` into a Section or a BRep with their tolerance and
// holds the result to the mapping contract (the topology check included),
// against the model the meshes make before any reconstruction.
template <typename Model>
MeshesConversion<Model>
checked_meshes_conversion(const detail::MeshesToAssemble<Model::dim>& meshes) {
    Model initial;
    detail::assemble_meshes(initial, meshes);
    const auto snapshot = snapshot_model(initial);
    const MeshesConversionOptions options{meshes.tolerance};
    auto result = [&meshes, &options] {
        if constexpr (Model::dim == 3) {
            return convert_meshes_into_brep(meshes.point_sets, meshes.curves,
                                            meshes.surfaces, options);
        } else {
            return convert_meshes_into_section(meshes.point_sets, meshes.curves,
                                               meshes.surfaces, options);
        }
    }();
    expect_mapping_contract(snapshot, result.model, result.mappings);
    return result;
}

// The same for surface meshes alone.
template <typename Model, typename Meshes>
MeshesConversion<Model> checked_surfaces_conversion(const Meshes& meshes) {
    std::vector<std::reference_wrapper<const SurfaceMesh<Model::dim>>> refs;
    for (const auto& mesh : meshes) {
        refs.emplace_back(*mesh);
    }
    return checked_meshes_conversion<Model>({{}, {}, refs});
}
} // namespace testing
} // namespace quarn
