# Ports, small streams and interface blocks: the family's types from its
# table (stream_types.def), the work and heat streams and their ports, the
# material ports, the ports with solids, the feed and product interface
# blocks, the material stream and the polymer stream.
list(APPEND QZ_LIBRARY_SOURCES
  streams/stream_types.cpp
  streams/work_heat.cpp
  streams/material_ports.cpp
  streams/solid_ports.cpp
  streams/interface_blocks.cpp
  streams/material_stream.cpp
  streams/material_stream_equations.cpp
  streams/material_stream_links.cpp
  streams/material_stream_feed.cpp
  streams/material_stream_forms.cpp
  streams/material_stream_inlet.cpp
  streams/material_stream_script.cpp
  streams/polymer_stream.cpp
  streams/polymer_stream_assignments.cpp
  streams/polymer_stream_equations.cpp
  streams/polymer_stream_feed.cpp
  streams/polymer_stream_attributes.cpp
  streams/polymer_stream_attribute_forms.cpp
  streams/polymer_stream_composites.cpp
  streams/polymer_stream_script.cpp
  streams/polymer_stream_sums.cpp
)
