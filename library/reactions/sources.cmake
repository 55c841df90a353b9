# The reaction family: its types' common operations and instantiations, from
# its table (reaction_types.def).
list(APPEND QZ_LIBRARY_SOURCES
  reactions/chemistry.cpp
  reactions/class_distribution.cpp
  reactions/concentrations.cpp
  reactions/configuration_models.cpp
  reactions/equilibrium_constant.cpp
  reactions/rate_equilibrium.cpp
  reactions/rate_custom.cpp
  reactions/rate_kit.cpp
  reactions/rate_lhhw.cpp
  reactions/heat_of_reaction.cpp
  reactions/rate_glhhw.cpp
  reactions/point_models.cpp
  reactions/rate_powerlaw.cpp
  reactions/reaction_configuration.cpp
  reactions/reaction_types.cpp
  reactions/reaction_structures.cpp
  reactions/reactor_models.cpp
)
