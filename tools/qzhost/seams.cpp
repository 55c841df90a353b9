// qzhost's own seams (seams.h): nothing added.

#include "seams.h"

namespace qzhost::seams {

void Start(int&, char**&) {}

void Loaded() {}

QZ_ModelType* Make(QZ_ModelType* (*factory)()) { return factory(); }

}  // namespace qzhost::seams
