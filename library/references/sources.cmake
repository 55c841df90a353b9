# The reference templates: external, virtual and global-structure references
# over every type of the library, spread over six translation units so that
# none grows large, and the checks of the global-parameter tables.
list(APPEND QZ_LIBRARY_SOURCES
  references/instances_containers.cpp
  references/instances_general.cpp
  references/instances_state.cpp
  references/instances_property.cpp
  references/instances_arrays_i.cpp
  references/instances_arrays_other.cpp
  references/global_links.cpp
)
