# The sensor family: its types' common operations and instantiations, from
# its table (sensor_types.def).
list(APPEND QZ_LIBRARY_SOURCES
  sensors/sensor_types.cpp
  sensors/stream_sensor.cpp
  sensors/stream_sensor_equations.cpp
)
