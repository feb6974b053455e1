list(APPEND CONVERSION_SOURCES
    features/feature_collections.cpp
    features/segment_merging.cpp
    features/segmentation.cpp
    features/sharp_features.cpp
    features/sharp_features_search.cpp
)
list(APPEND CONVERSION_TESTS
    features/segmentation_test.cpp
    features/sharp_features_search_test.cpp
    features/sharp_features_test.cpp
)
