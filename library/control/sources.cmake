# The control family: its types' common operations and instantiations, from
# its table (control_types.def), the bindings of the assay and blend
# blocks, and the controller, logic and signal blocks with their scripts.
list(APPEND QZ_LIBRARY_SOURCES
  control/control_types.cpp
  control/assay_blend.cpp
  control/block_scripts.cpp
  control/signal_blocks.cpp
  control/logic_blocks.cpp
  control/timedata.cpp
)
