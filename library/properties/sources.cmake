# The property family: its types' common operations and instantiations, from
# its table (property_types.def), the flash kit, and the hooks of the flash
# and single-phase sub-models.
list(APPEND QZ_LIBRARY_SOURCES
  properties/property_types.cpp
  properties/flash_kit.cpp
  properties/flash_models.cpp
  properties/flash2.cpp
  properties/flash2_equations.cpp
  properties/flash2w.cpp
  properties/flash2w_equations.cpp
  properties/flash3.cpp
  properties/flash3_equations.cpp
  properties/flash3_ext.cpp
  properties/flash3_ext_equations.cpp
  properties/flash4.cpp
  properties/flash4_equations.cpp
  properties/phase_models.cpp
  properties/phase_equations.cpp
  properties/lle.cpp
  properties/lle_equations.cpp
  properties/lwe.cpp
  properties/lwe_equations.cpp
  properties/eflash.cpp
  properties/eflash_equations.cpp
)
