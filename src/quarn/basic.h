#pragma once

// The whole public API of the basic layer: index type, identifiers,
// exceptions, logging, library registration, mappings and containers.

#include <quarn/basic/component_id.h>
#include <quarn/basic/component_mesh_vertex.h>
#include <quarn/basic/concat.h>
#include <quarn/basic/detail/vertex_cycle.h>
#include <quarn/basic/generic_mapping.h>
#include <quarn/basic/identifier.h>
#include <quarn/basic/index.h>
#include <quarn/basic/library.h>
#include <quarn/basic/linked_hash_map.h>
#include <quarn/basic/linked_hash_set.h>
#include <quarn/basic/log_capture.h>
#include <quarn/basic/logger.h>
#include <quarn/basic/mesh_element.h>
#include <quarn/basic/model_mapping.h>
#include <quarn/basic/model_meshes_mapping.h>
#include <quarn/basic/named_type.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/basic/singleton.h>
#include <quarn/basic/small_set.h>
#include <quarn/basic/uuid.h>
