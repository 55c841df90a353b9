# The control family: its types' common operations and instantiations, from
# its table (control_types.def).
list(APPEND QZ_LIBRARY_SOURCES
  control/control_types.cpp
)
