# The 284 variable and parameter types, spread over several translation
# units so that no one of them grows large.
list(APPEND QZ_LIBRARY_SOURCES
  types/real_variable_types_general.cpp
  types/real_variable_types_state.cpp
  types/real_variable_types_property.cpp
  types/option_types.cpp
  types/parameter_types.cpp
  types/value_type_counts.cpp
)
