/*
 * Tests that calling initialize() twice leaves the conversion library and both libraries it
 * depends on initialised under their names. Also tests that the model exception carries project,
 * library, kind and a Point payload through the platform base class.
 */
#include <quarn/conversion/common/quarn_conversion_model_library.h>

#include <gtest/gtest.h>

#include <quarn/conversion/common/quarn_conversion_exception.h>
#include <quarn/geometry/point.h>
#include <quarn/model/openquarn_model_library.h>
#include <quarn/modifier/quarn_common_modifier_model_library.h>

namespace quarn {
namespace {
TEST(QuarnConversionModelLibrary, InitializesThePlatformLibrariesOnce) {
    QuarnConversionModelLibrary::initialize();
    // The second call must do no harm; the checks below see the state after both calls.
    QuarnConversionModelLibrary::initialize();
    const auto& library = Singleton::instance<QuarnConversionModelLibrary>();
    EXPECT_TRUE(library.is_initialized());
    EXPECT_EQ(library.name(), "Model");
    const auto& model = Singleton::instance<OpenQuarnModelLibrary>();
    EXPECT_TRUE(model.is_initialized());
    EXPECT_EQ(model.name(), "Model");
    const auto& modifier =
        Singleton::instance<QuarnCommonModifierModelLibrary>();
    EXPECT_TRUE(modifier.is_initialized());
    EXPECT_EQ(modifier.name(), "ModifierModel");
}

TEST(QuarnConversionModelException, CarriesProjectLibraryKindAndPoint) {
    const Point<3> where{{1., 2., 3.}};
    try {
        throw QuarnConversionModelException(
            where, ExceptionKind::INVALID_INPUT,
            "[ModelBuilderFromUniqueVertices::check_unique_vertices] Missing "
            "unique vertex for corner");
    } catch (const OpenQuarnException& e) {
        // ExceptionKind::INVALID_INPUT is kind 0.
        EXPECT_EQ(e.kind(), 0);
        EXPECT_EQ(e.project(), "QuarnConversion");
        EXPECT_EQ(e.library(), "Model");
        // std::any_cast throws unless the payload is exactly a Point<3>, so this also checks the
        // stored type.
        EXPECT_EQ(std::any_cast<Point<3>>(e.data()), where);
        // The catch takes the platform base, so this cast checks that the intermediate conversion
        // base is still part of the object.
        EXPECT_NE(dynamic_cast<const QuarnConversionException*>(&e), nullptr);
    }
}
} // namespace
} // namespace quarn
