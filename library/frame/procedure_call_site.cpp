// One procedure call of a model's equations in either view (procedure_call_site.h).

#include "frame/procedure_call_site.h"

namespace qz {

QZ_ModelTypeEx& SetUpOwner(QZ_ModelTypeEx& model, QZ_Container* container) {
  auto* asModel = dynamic_cast<QZ_ModelTypeEx*>(container);
  return asModel != nullptr ? *asModel : model;
}

int CountCall(QZ_DynamicProcExtensions& adapter, const ArgumentPass& pass, QZ_ModelType& model,
              QZ_ModelTypeEx& owner, int group, int& eqnCount) {
  pass(adapter);
  const int entries = adapter.NZAndEqnContribution(&owner, group, eqnCount);
  // The calling model's count, also when the owner was its container.
  if (entries > 0) model.AddNonZeroCount(entries);
  return entries;
}

namespace {
// The model's reference to a pattern adapter, given back however the
// registration ends.
class ModelReference {
 public:
  explicit ModelReference(QZ_ProcedureType& adapter) : m_adapter(adapter) {}
  ModelReference(const ModelReference&) = delete;
  ModelReference& operator=(const ModelReference&) = delete;
  ~ModelReference() { m_adapter.Release(); }

 private:
  QZ_ProcedureType& m_adapter;
};
}  // namespace

void RegisterCall(QZ_ProcedureType& adapter, QZ_DynamicProcExtensions& binding,
                  const ArgumentPass& pass, QZ_ModelTypeEx& model, const ProcedureCallSite& site,
                  int*& rows, int*& cols, int& counter) {
  const ModelReference reference(adapter);
  pass(binding);
  binding.LastArgument();
  pass(binding);
  binding.LastArgument();
  binding.CreateEquationsAndSetGroup(site.group, site.key, rows, cols, counter, &model, site.name,
                                     site.flag);
}

}  // namespace qz
