/*
 * Saves the attributes of one attribute manager to the binary stream and reads them back. On save,
 * write_attributes keeps only the attributes whose value type appears in ValueTypes and writes how
 * many there are. It then hands each one to AttributeWriter, which tells constant, variable and
 * sparse storage apart by dynamic_cast and can write elements in another numbering. On load,
 * read_attributes checks each header (unique name, kind, type tag, property bits) and dispatches
 * on the tag through visit_value_type to read_attribute<T>, which creates or reuses the attribute
 * and fills it. A type's tag is its position in ValueTypes, so reordering that tuple changes the
 * file format.
 */
#include <quarn/mesh/detail/mesh_io_attributes.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include <quarn/basic/concat.h>
#include <quarn/basic/logger.h>
#include <quarn/basic/uuid.h>
#include <quarn/mesh/attribute_constant.h>
#include <quarn/mesh/attribute_manager.h>
#include <quarn/mesh/attribute_sparse.h>
#include <quarn/mesh/attribute_variable.h>
#include <quarn/mesh/detail/binary_stream_reader.h>
#include <quarn/mesh/detail/binary_stream_writer.h>

namespace quarn {
namespace detail {
namespace {
// Int values go through write_i32 and read_i32, so a wider int would lose values on save.
static_assert(sizeof(int) == 4, "int attributes are saved on 32 bits");

// Storage kinds and property bits as the file writes them.
constexpr std::uint8_t CONSTANT = 0;
constexpr std::uint8_t VARIABLE = 1;
constexpr std::uint8_t SPARSE = 2;
// read_attributes rejects a property byte with any other bit set; for example, 5 is assignable and
// transferable.
constexpr std::uint8_t ASSIGNABLE = 1;
constexpr std::uint8_t INTERPOLABLE = 2;
constexpr std::uint8_t TRANSFERABLE = 4;

// A name length, kind, type, properties and the smallest value.
constexpr std::uint64_t MIN_ATTRIBUTE_SIZE = 4 + 3 + 1;
// Description of the thing being read, passed to every reader call in read_value.
constexpr char VALUE[] = "an attribute value";

// The value types the format holds; the type tag is the position here.
using ValueTypes = std::tuple<bool, int, index_t, float, double, uuid,
                              std::string, std::array<double, 2>,
                              std::array<double, 3>, std::vector<index_t>>;
// Bounds both the candidates tried by value_tag and the tag check in read_attributes: valid tags
// run from 0 to 9.
constexpr auto NB_VALUE_TYPES = std::tuple_size_v<ValueTypes>;

// The fixed arrays are written as their doubles with no count in front, unlike the index vector.
template <typename T>
constexpr bool IS_DOUBLE_ARRAY = std::is_same_v<T, std::array<double, 2>> ||
                                 std::is_same_v<T, std::array<double, 3>>;

// Returns the size of the smallest encoding of a T.
template <typename T>
constexpr std::uint64_t min_value_size() {
    // Used with check_fits and read_count to reject a count that claims more values than the
    // remaining bytes could hold, before anything is allocated; for example, 1000 variable doubles
    // need at least 8000 bytes.
    if constexpr (std::is_same_v<T, bool>) {
        // Bool is arithmetic too, so it must be matched before the sizeof branch below.
        return 1;
    } else if constexpr (std::is_same_v<T, uuid>) {
        return 16;
    } else if constexpr (IS_DOUBLE_ARRAY<T>) {
        // Arrays carry no size prefix, so their smallest encoding is the whole array.
        return sizeof(T);
    } else if constexpr (std::is_arithmetic_v<T>) {
        // The static_assert above makes sizeof match the i32, u32, f32 and f64 widths the writer
        // uses.
        return sizeof(T);
    } else {
        // Strings and index lists start with their u32 size.
        return 4;
    }
}

template <typename T>
void write_value(BinaryStreamWriter& writer, const T& value) {
    // Each branch mirrors the branch of read_value for the same type; the two must stay in step,
    // or saved files read back wrong.
    if constexpr (std::is_same_v<T, bool>) {
        writer.write_bool(value);
    } else if constexpr (std::is_same_v<T, int>) {
        writer.write_i32(value);
    } else if constexpr (std::is_same_v<T, index_t>) {
        writer.write_u32(value);
    } else if constexpr (std::is_same_v<T, float>) {
        writer.write_f32(value);
    } else if constexpr (std::is_same_v<T, double>) {
        writer.write_f64(value);
    } else if constexpr (std::is_same_v<T, uuid>) {
        writer.write_uuid(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        writer.write_string(value);
    } else if constexpr (IS_DOUBLE_ARRAY<T>) {
        writer.write_f64s(value);
    } else {
        // Index lists are a u32 count followed by the indices; read_value reads that count back
        // with read_count.
        writer.write_u32(static_cast<std::uint32_t>(value.size()));
        writer.write_u32s(value);
    }
}

template <typename T>
T read_value(BinaryStreamReader& reader) {
    if constexpr (std::is_same_v<T, bool>) {
        return reader.read_bool(VALUE);
    } else if constexpr (std::is_same_v<T, int>) {
        return reader.read_i32(VALUE);
    } else if constexpr (std::is_same_v<T, index_t>) {
        return reader.read_u32(VALUE);
    } else if constexpr (std::is_same_v<T, float>) {
        return reader.read_f32(VALUE);
    } else if constexpr (std::is_same_v<T, double>) {
        return reader.read_f64(VALUE);
    } else if constexpr (std::is_same_v<T, uuid>) {
        return reader.read_uuid(VALUE);
    } else if constexpr (std::is_same_v<T, std::string>) {
        // Values are any bytes, unlike names: no UTF-8 check.
        return reader.read_string(VALUE, reader.remaining());
    } else if constexpr (IS_DOUBLE_ARRAY<T>) {
        // Filled in place: read_f64s reads exactly as many doubles as the array holds.
        T value;
        reader.read_f64s(absl::MakeSpan(value), VALUE);
        return value;
    } else {
        // The count is checked against 4 bytes per index before the vector allocates, so a bogus
        // huge count fails instead of allocating.
        T value(reader.read_count("indices of an attribute value", 4));
        reader.read_u32s(absl::MakeSpan(value), VALUE);
        return value;
    }
}

// Empty carrier that lets a generic lambda receive a type as a value without building a T.
template <typename T>
struct TypeTag {
    using type = T;
};

// Calls visit(TypeTag<T>{}) for the value type of tag `tag`.
template <typename Visit, std::size_t... tags>
void visit_value_type(std::uint8_t tag, Visit&& visit,
                      std::index_sequence<tags...>) {
    ((tag == tags
          ? (visit(TypeTag<std::tuple_element_t<tags, ValueTypes>>{}), 0)
          : 0),
     ...);
}

// The fold calls `visit` once for a tag below NB_VALUE_TYPES and not at all otherwise, so callers
// must check the tag first.
template <typename Visit>
void visit_value_type(std::uint8_t tag, Visit&& visit) {
    visit_value_type(tag, visit, std::make_index_sequence<NB_VALUE_TYPES>{});
}

// Returns the type tag of `attribute`, empty when the format does not
// hold its value type.
std::optional<std::uint8_t> value_tag(const AttributeBase& attribute) {
    std::optional<std::uint8_t> tag;
    for (std::uint8_t candidate = 0; candidate < NB_VALUE_TYPES; ++candidate) {
        visit_value_type(candidate, [&](auto type) {
            using T = typename decltype(type)::type;
            // The `!tag` test keeps the first matching tag; an attribute of any other value type
            // matches none and gets an empty result.
            if (!tag && dynamic_cast<const ReadOnlyAttribute<T>*>(&attribute)) {
                tag = candidate;
            }
        });
    }
    return tag;
}

// For example, assignable and interpolable give 3.
std::uint8_t property_bits(const AttributeProperties& properties) {
    return static_cast<std::uint8_t>(
        (properties.assignable ? ASSIGNABLE : 0) |
        (properties.interpolable ? INTERPOLABLE : 0) |
        (properties.transferable ? TRANSFERABLE : 0));
}

// Writes the attributes of one manager in a given element numbering.
class AttributeWriter {
public:
    // `new2old` is borrowed and must outlive the writer; null means file element i is manager
    // element i.
    AttributeWriter(BinaryStreamWriter& writer, const AttributeManager& manager,
                    const std::vector<index_t>* new2old)
        : writer_(writer), manager_(manager), new2old_(new2old) {}

    // Anything neither constant nor variable is taken to be sparse; the reference dynamic_cast
    // throws std::bad_cast if it is not.
    template <typename T>
    void write(const ReadOnlyAttribute<T>& attribute, std::uint8_t tag) {
        if (const auto* constant =
                dynamic_cast<const ConstantAttribute<T>*>(&attribute)) {
            write_header(attribute, CONSTANT, tag);
            write_value(writer_, constant->value());
        } else if (const auto* variable =
                       dynamic_cast<const VariableAttribute<T>*>(&attribute)) {
            write_header(attribute, VARIABLE, tag);
            write_value(writer_, variable->default_value());
            // With a renumbering, the file holds new2old_->size() values, which can be fewer than
            // the manager's elements when entries are dropped.
            const auto nb_elements =
                new2old_ == nullptr ? manager_.nb_elements()
                                    : static_cast<index_t>(new2old_->size());
            for (index_t element = 0; element < nb_elements; ++element) {
                // Values come out in file order; new2old {2, 0} writes the value of element 2,
                // then that of element 0.
                write_value(writer_, variable->value(old_element(element)));
            }
        } else {
            const auto& sparse =
                dynamic_cast<const SparseAttribute<T>&>(attribute);
            write_header(attribute, SPARSE, tag);
            write_value(writer_, sparse.default_value());
            // Pairs (element in the file, element in the manager).
            std::vector<std::pair<index_t, index_t>> entries;
            // Set elements mapped to NO_ID belong to dropped entries and are left out.
            for (const auto element : sparse.set_elements()) {
                const auto target = new_element(element);
                if (target != NO_ID) {
                    entries.emplace_back(target, element);
                }
            }
            // Pairs sort on their unique file elements, giving the increasing order that
            // read_attribute requires.
            std::sort(entries.begin(), entries.end());
            writer_.write_u32(static_cast<std::uint32_t>(entries.size()));
            for (const auto& entry : entries) {
                writer_.write_u32(entry.first);
                write_value(writer_, sparse.value(entry.second));
            }
        }
    }

private:
    // Name, kind, tag, properties: the order in which read_attributes reads them back.
    void write_header(const AttributeBase& attribute, std::uint8_t kind,
                      std::uint8_t tag) {
        writer_.write_text(attribute.name(), "An attribute name");
        writer_.write_u8(kind);
        writer_.write_u8(tag);
        writer_.write_u8(property_bits(attribute.properties()));
    }

    index_t old_element(index_t element) const {
        return new2old_ == nullptr ? element : (*new2old_)[element];
    }

    // Builds old2new_ on first use, which happens only for sparse attributes; manager elements
    // missing from new2old stay NO_ID. For example, 3 elements with new2old {2, 0} give old2new
    // {1, NO_ID, 0}.
    index_t new_element(index_t element) {
        if (new2old_ == nullptr) {
            return element;
        }
        if (old2new_.empty()) {
            old2new_.assign(manager_.nb_elements(), NO_ID);
            for (index_t target = 0; target < new2old_->size(); ++target) {
                old2new_[(*new2old_)[target]] = target;
            }
        }
        return old2new_[element];
    }

    BinaryStreamWriter& writer_;
    const AttributeManager& manager_;
    const std::vector<index_t>* new2old_;
    // Cache for new_element, shared by every sparse attribute written through this writer.
    std::vector<index_t> old2new_;
};

// `properties` come from the file and are set again after find_or_create_attribute, so an
// attribute that already existed takes them too.
template <typename T>
void read_attribute(BinaryStreamReader& reader, AttributeManager& manager,
                    const std::string& name, std::uint8_t kind,
                    const AttributeProperties& properties) {
    const auto nb_elements = manager.nb_elements();
    if (kind == CONSTANT) {
        auto value = read_value<T>(reader);
        auto attribute = manager.find_or_create_attribute<ConstantAttribute, T>(
            name, value, properties);
        // Applies the file's value whether the attribute was just created or found.
        attribute->set_value(std::move(value));
        attribute->set_properties(properties);
        return;
    }
    // For variable and sparse storage, the default comes right after the header, matching
    // AttributeWriter.
    auto default_value = read_value<T>(reader);
    if (kind == VARIABLE) {
        // Fail before the attribute allocates its values.
        reader.check_fits(nb_elements, min_value_size<T>(), "attribute values");
        auto attribute = manager.find_or_create_attribute<VariableAttribute, T>(
            name, std::move(default_value), properties);
        attribute->set_properties(properties);
        // One value per manager element: if the manager's count differs from the one written,
        // every later byte is read out of place.
        for (index_t element = 0; element < nb_elements; ++element) {
            attribute->set_value(element, read_value<T>(reader));
        }
        return;
    }
    // Each pair is a u32 element plus at least one value.
    const auto nb_set =
        reader.read_count("sparse attribute values", 4 + min_value_size<T>());
    // More values than elements cannot all be distinct and in range.
    if (nb_set > nb_elements) {
        reader.fail("read_attributes",
                    concat("Attribute \"", name, "\" sets ", nb_set,
                           " values on ", nb_elements, " elements"));
    }
    auto attribute = manager.find_or_create_attribute<SparseAttribute, T>(
        name, std::move(default_value), properties);
    attribute->set_properties(properties);
    // NO_ID means no element has been read yet, so the first element is checked only against the
    // range.
    index_t previous = NO_ID;
    for (index_t k = 0; k < nb_set; ++k) {
        const auto element = reader.read_u32("a sparse attribute element");
        // Elements must strictly increase, so a repeat such as 3 after 3 is rejected.
        if (element >= nb_elements ||
            (previous != NO_ID && element <= previous)) {
            reader.fail("read_attributes",
                        concat("Attribute \"", name, "\" sets element ",
                               element, " out of order or out of range (",
                               nb_elements, " elements)"));
        }
        attribute->set_value(element, read_value<T>(reader));
        previous = element;
    }
}
} // namespace

void write_attributes(BinaryStreamWriter& writer,
                      const AttributeManager& manager,
                      const std::vector<index_t>* new2old,
                      std::string_view owner) {
    // Attributes are collected first so that the count written covers only the saved ones.
    std::vector<std::pair<std::shared_ptr<AttributeBase>, std::uint8_t>> saved;
    for (const auto& name : manager.attribute_names()) {
        auto attribute = manager.find_attribute_base(name);
        const auto tag = value_tag(*attribute);
        if (!tag) {
            Logger::log_warn("[write_attributes] Attribute \"", name, "\" of ",
                             owner, " holds values of type ", attribute->type(),
                             " which native files cannot hold: it is not "
                             "saved");
            continue;
        }
        saved.emplace_back(std::move(attribute), *tag);
    }
    writer.write_u32(static_cast<std::uint32_t>(saved.size()));
    // A single writer serves every attribute, so old2new_ is built at most once.
    AttributeWriter attribute_writer{writer, manager, new2old};
    for (const auto& entry : saved) {
        // The tag comes from value_tag, so the reference cast below matches the attribute's type.
        visit_value_type(entry.second, [&](auto type) {
            using T = typename decltype(type)::type;
            attribute_writer.write(
                dynamic_cast<const ReadOnlyAttribute<T>&>(*entry.first),
                entry.second);
        });
    }
}

void read_attributes(BinaryStreamReader& reader, AttributeManager& manager) {
    // Each attribute takes at least MIN_ATTRIBUTE_SIZE bytes, which bounds a corrupt count.
    const auto nb_attributes =
        reader.read_count("attributes", MIN_ATTRIBUTE_SIZE);
    absl::flat_hash_set<std::string> names;
    for (index_t k = 0; k < nb_attributes; ++k) {
        auto name = reader.read_text("an attribute name", reader.remaining());
        // A repeated name would land on the attribute already read, so it is refused.
        if (!names.insert(name).second) {
            reader.fail("read_attributes",
                        concat("Attribute \"", name, "\" appears twice"));
        }
        const auto kind = reader.read_u8("an attribute storage kind");
        if (kind > SPARSE) {
            reader.fail("read_attributes",
                        concat("Unknown storage kind ",
                               static_cast<unsigned>(kind), " of attribute \"",
                               name, "\""));
        }
        const auto tag = reader.read_u8("an attribute value type");
        if (tag >= NB_VALUE_TYPES) {
            reader.fail("read_attributes",
                        concat("Unknown value type ",
                               static_cast<unsigned>(tag), " of attribute \"",
                               name, "\""));
        }
        const auto bits = reader.read_u8("attribute properties");
        // For example, a byte of 8 fails.
        if ((bits & ~(ASSIGNABLE | INTERPOLABLE | TRANSFERABLE)) != 0) {
            reader.fail("read_attributes",
                        concat("Unknown property bits ",
                               static_cast<unsigned>(bits), " of attribute \"",
                               name, "\""));
        }
        const AttributeProperties properties{(bits & ASSIGNABLE) != 0,
                                             (bits & INTERPOLABLE) != 0,
                                             (bits & TRANSFERABLE) != 0};
        // The tag was checked against NB_VALUE_TYPES above, so exactly one read_attribute
        // instantiation runs.
        visit_value_type(tag, [&](auto type) {
            using T = typename decltype(type)::type;
            read_attribute<T>(reader, manager, name, kind, properties);
        });
    }
}
} // namespace detail
} // namespace quarn
