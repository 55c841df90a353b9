# The control family: its types' common operations and instantiations, from
# its table (control_types.def), and the bindings of the assay and blend
# blocks.
list(APPEND QZ_LIBRARY_SOURCES
  control/control_types.cpp
  control/assay_blend.cpp
  control/timedata.cpp
)
