# The property family: its types' common operations and instantiations, from
# its table (property_types.def).
list(APPEND QZ_LIBRARY_SOURCES
  properties/property_types.cpp
)
