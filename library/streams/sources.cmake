# Ports and small streams: the work and heat streams and their ports.
list(APPEND QZ_LIBRARY_SOURCES
  streams/work_heat.cpp
)
