# The catalogue above the families: the entry points of the top-level types,
# the library's resources, and the checks of the tables of every family.
list(APPEND QZ_LIBRARY_SOURCES
  catalog/entry_points.cpp
  catalog/resources.cpp
  catalog/table_checks.cpp
)
