#pragma once

namespace quarn {
// Options of a topology reconstruction. The caller sets every member; the
// reconstruction keeps its own copy.
struct ModelBuildTopologyParameters {
    // When false, the existing component borders stay: every block boundary
    // is first turned into surfaces, every surface mesh border edge carries
    // a line and every line end a corner. When true, borders are kept only
    // where something requires them: corners the wireframe does not need
    // are removed, lines not separated by a corner are glued and surfaces
    // not separated by a line are regrouped.
    bool regroup_components;
};
} // namespace quarn
