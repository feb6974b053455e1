#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/mesh/attribute_properties.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
class AttributeManager;
struct AttributeLinearInterpolation;
namespace detail {
struct AttributeTransfer;
} // namespace detail

// Named set of values attached to the elements of one kind (vertices,
// edges, polygons, polyhedra) of a mesh, seen without its value type.
// The AttributeManager that holds an attribute keeps its element count in
// step with the mesh; the kinds (ConstantAttribute, VariableAttribute,
// SparseAttribute) store the values. Concurrent const calls are safe.
class QUARN_MESH_API AttributeBase {
public:
    virtual ~AttributeBase();

    // Attributes are copied whole through AttributeManager::copy only.
    AttributeBase& operator=(const AttributeBase&) = delete;

    // Returns the name under which the manager stores the attribute.
    const std::string& name() const { return name_; }

    // Returns the flags.
    const AttributeProperties& properties() const { return properties_; }

    // Replaces the flags.
    void set_properties(const AttributeProperties& properties) {
        properties_ = properties;
    }

    // Returns the number of elements the attribute covers.
    index_t nb_elements() const { return nb_elements_; }

    // Returns the storage kind: "constant", "variable" or "sparse".
    virtual std::string_view kind() const = 0;

    // Returns the readable name of the value type, such as "double" or
    // "std::vector<unsigned int>".
    virtual std::string type() const = 0;

    // Tells whether generic_value works: the value type is arithmetic or
    // bool.
    virtual bool is_genericable() const = 0;

    // Returns the value of `element` converted to float (NaN stays NaN).
    // Throws OpenQuarnMeshException (kind 0) when the attribute is not
    // genericable or `element` is out of range.
    virtual float generic_value(index_t element) const = 0;

    // Tells whether elements `a` and `b` hold the same value: integer and
    // bool values compared exactly (ids above 2^24 stay apart), floating
    // values as generic_value floats, a NaN equal to nothing. Throws as
    // generic_value does. Constant time.
    virtual bool same_generic_values(index_t a, index_t b) const = 0;

protected:
    // Builds an attribute covering no element.
    AttributeBase(std::string name, const AttributeProperties& properties);
    // Copies name, flags and element count (for clone()).
    AttributeBase(const AttributeBase&);

    // Records the element count after a resize or renumbering.
    void set_nb_elements(index_t nb_elements) { nb_elements_ = nb_elements; }

    // Throws OpenQuarnMeshException (kind 0) unless `element` is below
    // nb_elements(); `operation` opens the message.
    void check_element(std::string_view operation, index_t element) const {
        if (element >= nb_elements_) {
            throw_element_out_of_range(operation, element);
        }
    }

    // Throws OpenQuarnMeshException (kind 0) saying that the value type
    // has no float conversion.
    [[noreturn]] void throw_not_genericable() const;

private:
    friend class AttributeManager;

    [[noreturn]] void throw_element_out_of_range(std::string_view operation,
                                                 index_t element) const;

    // Element bookkeeping, driven by the manager so that all its
    // attributes move together. Indices are checked by the manager.

    // Sets the element count; new elements take the default value.
    virtual void resize(index_t nb_elements) = 0;

    // Prepares room for `capacity` elements.
    virtual void reserve(index_t capacity) = 0;

    // Moves the value of old element i to old2new[i] (dropped when NO_ID)
    // in a new numbering of `nb_elements` elements; unreached elements take
    // the default value.
    virtual void renumber_elements(const std::vector<index_t>& old2new,
                                   index_t nb_elements) = 0;

    // Gives element `to` the value of element `from`.
    virtual void copy_value(index_t from, index_t to) = 0;

    // Applies the moves in order from `source`, which has the same dynamic
    // type as this attribute.
    virtual void
    import_values(const AttributeBase& source,
                  absl::Span<const detail::AttributeTransfer> transfers) = 0;

    // Gives `target` the blend of the listed elements (see
    // AttributeManager::interpolate_attribute_value).
    virtual void
    interpolate_value(const AttributeLinearInterpolation& interpolation,
                      index_t target) = 0;

    // Returns a deep copy, values included.
    virtual std::shared_ptr<AttributeBase> clone() const = 0;

    // Returns an attribute of the same kind, type, name, default and flags
    // whose `nb_elements` elements all hold the default.
    virtual std::shared_ptr<AttributeBase>
    clone_definition(index_t nb_elements) const = 0;

    std::string name_;
    AttributeProperties properties_;
    index_t nb_elements_{0};
};
} // namespace quarn
