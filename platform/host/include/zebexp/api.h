// Classes of the host keep the default visibility wherever they are seen:
// plug-ins compile with hidden visibility, derive from these classes and
// export template instantiations over them.
#pragma once

#define ZEBEXP_API __attribute__((visibility("default")))
