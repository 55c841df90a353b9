# The procedure declarations and their adapters. The 174 instantiations are
# spread over four translation units, two sections of procedures.def each;
# binding, packing, the call and the derivatives are written once, for all of
# them.
list(APPEND QZ_LIBRARY_SOURCES
  procedures/procedure_binding.cpp
  procedures/procedure_packing.cpp
  procedures/procedure_invoke.cpp
  procedures/procedure_unpacking.cpp
  procedures/procedure_jacobian.cpp
  procedures/procedure_equations.cpp
  procedures/procedure_table.cpp
  procedures/declarations_a.cpp
  procedures/declarations_b.cpp
  procedures/declarations_c.cpp
  procedures/declarations_d.cpp
)
