list(APPEND CONVERSION_SOURCES
    features/detail/feature_collections.cpp
    features/detail/segment_merging.cpp
    features/detail/sharp_features_search.cpp
    features/segmentation.cpp
    features/sharp_features.cpp
)
list(APPEND CONVERSION_TESTS
    features/closed_shells_test.cpp
    features/detail/sharp_features_search_test.cpp
    features/scale_invariance_test.cpp
    features/segmentation_test.cpp
    features/sharp_features_test.cpp
)
