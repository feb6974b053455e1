#pragma once

#include <quarn/model/brep.h>
#include <quarn/model/brep_builder.h>
#include <quarn/model/section.h>
#include <quarn/model/section_builder.h>

namespace quarn {
namespace detail {
// The builder type of each model type.
template <typename Model>
struct ModelTraits;

template <>
struct ModelTraits<Section> {
    using Builder = SectionBuilder;
};

template <>
struct ModelTraits<BRep> {
    using Builder = BRepBuilder;
};
} // namespace detail

// The builder of a model type: SectionBuilder or BRepBuilder.
template <typename Model>
using ModelBuilder = typename detail::ModelTraits<Model>::Builder;
} // namespace quarn
