# The reference templates: external and virtual references over every value
# type and every array over values, spread over five translation units so
# that none grows large, and the checks of the global-parameter tables. The
# families instantiate the references over their own types.
list(APPEND QZ_LIBRARY_SOURCES
  references/instances_general.cpp
  references/instances_state.cpp
  references/instances_property.cpp
  references/instances_arrays_i.cpp
  references/instances_arrays_other.cpp
  references/global_links.cpp
)
