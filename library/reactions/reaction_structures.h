// The structures of a reaction configuration: the configuration itself and
// its base, the per-reaction and per-class parameter unions, and the
// kinetic parameter structures the unions hold. They register members and
// assign defaults; none has equations.
//
// Rows in class order (frame/container_kit.h); the hooks are in
// reaction_structures.cpp. An internal index set registers just before the
// array it indexes although it follows the array in class order: the array
// is declared (DECLARE) in its place and registered (REGISTER) after its
// sets. The family's header declares the classes and the arrays over them
// before the bodies expand (frame/family_classes.inc).
#pragma once

// --- kinetic parameter structures --------------------------------------------------------

// The eight coefficients of the forward and reverse driving-force constants,
// exp(A + B/T + C ln T + D T).
#define QZ_RATE_CONSTANT_ROWS(ROW)                                     \
  ROW(MEMBER, AF, QZ_REALVARIABLE, 0,                                  \
      "First coef for calculation of forward driving force constant")  \
  ROW(MEMBER, BF, QZ_REALVARIABLE, 0,                                  \
      "Second coef for calculation of forward driving force constant") \
  ROW(MEMBER, CF, QZ_REALVARIABLE, 0,                                  \
      "Third coef for calculation of forward driving force constant")  \
  ROW(MEMBER, DF, QZ_REALVARIABLE, 0,                                  \
      "Fourth coef for calculation of forward driving force constant") \
  ROW(MEMBER, AR, QZ_REALVARIABLE, 0,                                  \
      "First coef for calculation of reverse driving force constant")  \
  ROW(MEMBER, BR, QZ_REALVARIABLE, 0,                                  \
      "Second coef for calculation of reverse driving force constant") \
  ROW(MEMBER, CR, QZ_REALVARIABLE, 0,                                  \
      "Third coef for calculation of reverse driving force constant")  \
  ROW(MEMBER, DR, QZ_REALVARIABLE, 0,                                  \
      "Fourth coef for calculation of reverse driving force constant")

// The power-law and generalised LHHW rate constants: one table, two types.
#define QZ_RATE_CONSTANT_BODY(ROW) \
  QZ_RATE_CONSTANT_ROWS(ROW)       \
  ROW(ASSIGNMENTS)
// The rows here end with ASSIGNMENTS, whereas the LHHW body takes QZ_RATE_CONSTANT_ROWS directly,
// because it has its own ASSIGNMENTS row after its adsorption rows and would otherwise list that
// row twice. A coefficient added to the row table therefore reaches the power-law, LHHW and
// generalised LHHW structures together, while a row added to QZ_RATE_CONSTANT_BODY reaches only
// the power-law and generalised LHHW ones. All eight members are scalars, so the list has no
// INDEX_SETS or DIMENSIONS row; an array member would need the rows that the array-holding
// structures carry. With A, B, C and D all 0, the driving-force constant is exp(0) = 1, not 0.
#define QZ_BODY_POWERLAWRXNPARAM(ROW) QZ_RATE_CONSTANT_BODY(ROW)
// A generalised LHHW reaction carries only its driving-force coefficients. The adsorption terms
// are in QZ_BODY_GLHHWCLSPARAM, which the kinetic class's union holds by subclass, so reactions of
// one class can share them; a plain LHHW reaction holds both parts in its own structure. The body
// keeps a separate name because the reaction union declares its POWERLAW and GLHHW arrays over
// distinct element types. A member wanted for this type alone must be added here, since a change
// to the shared body would also alter the power-law structure.
#define QZ_BODY_GLHHWRXNPARAM(ROW) QZ_RATE_CONSTANT_BODY(ROW)

// One adsorption term: its components and their exponents.
#define QZ_BODY_ADSPARAM(ROW)                                              \
  ROW(MEMBER, ACTIVECOMPS, QZ_STRINGSET, 0, "Active adsorption component") \
  ROW(MEMBER, EXPONENT, qz::Array_S<QZ_REALVARIABLE>, 0,                   \
      "Exponent for active adsorption components")                         \
  ROW(ASSIGNMENTS)                                                         \
  ROW(DIMENSIONS)

// The adsorption terms of LHHW kinetics, as the per-reaction and per-class
// structures share them; NADSTERM and ADSTERMSET, whose descriptions
// differ, stand before.
#define QZ_ADSORPTION_ROWS(ROW)                                                       \
  QZ_ARRAY_ROWS(ROW, SET2, KADSCOEF, qz::Array_II<QZ_REALVARIABLE>, 0,                \
                "Coef for calculating adsorption constants for each adsorption term") \
  ROW(MEMBER, ADS_POWER, QZ_REALVARIABLE, 0, "Adsorption power")                      \
  ROW(MEMBER, ADSPARAM, qz::Array_I<QZ_ADSPARAM>, 0,                                  \
      "Active adsorption component in each adsorption term")

// LHHW kinetics of one reaction.
#define QZ_BODY_LHHWRXNPARAM(ROW)                                                              \
  ROW(MEMBER, NADSTERM, QZ_INTEGERPARAMETER, 0, "Number of term in the Adsoprtion expression") \
  ROW(MEMBER, ADSTERMSET, QZ_INTEGERSET, 0, "Set of adsorption terms")                         \
  QZ_ADSORPTION_ROWS(ROW)                                                                      \
  QZ_RATE_CONSTANT_ROWS(ROW)                                                                   \
  ROW(INDEX_SETS)                                                                              \
  ROW(ASSIGNMENTS)                                                                             \
  ROW(DIMENSIONS)

// One sub-class of a generalised LHHW kinetic class.
#define QZ_BODY_GLHHWCLSPARAM(ROW)                                                              \
  ROW(MEMBER, PHASE, QZ_RXNPHASEDEF, 0, nullptr)                                                \
  ROW(MEMBER, CBASIS, QZ_CBASISDEF, 0, nullptr)                                                 \
  ROW(MEMBER, NADSTERM, QZ_INTEGERPARAMETER, 0, "Number of terms in the Adsorption expression") \
  ROW(MEMBER, ADSTERMSET, QZ_INTEGERSET, 0, "Set for adsorption terms")                         \
  QZ_ADSORPTION_ROWS(ROW)                                                                       \
  ROW(MEMBER, PRESUNIT, QZ_PRESUNITDEF, 0, nullptr)                                             \
  ROW(MEMBER, CONCUNITCONV1, QZ_REALPARAMETER, 0, nullptr)                                      \
  ROW(MEMBER, CONCUNITCONV2, QZ_REALPARAMETER, 0, nullptr)                                      \
  ROW(INDEX_SETS)                                                                               \
  ROW(ASSIGNMENTS)                                                                              \
  ROW(DIMENSIONS)

// The options of one equilibrium-based kinetic class.
#define QZ_BODY_EQUILCLSPARAM(ROW)                             \
  ROW(MEMBER, USEDISTINCTSSRATEEQN, QZ_YESNO, 0, nullptr)      \
  ROW(MEMBER, USECONCPRODUCT, QZ_LOGICALPARAMETER, 0, nullptr) \
  ROW(MEMBER, K, QZ_REALVARIABLE, 0, nullptr)                  \
  ROW(ASSIGNMENTS)

// One custom variable.
#define QZ_BODY_CUSTOMVARSTRUCT(ROW)                                        \
  ROW(MEMBER, VARTYPE, QZ_CUSTOMVARTYPEPARAM_CUSTOMVARSTRUCT, 0, nullptr)   \
  ROW(MEMBER, VARCOMP, QZ_CUSTOMVARCOMPPARAM_CUSTOMVARSTRUCT, 0, nullptr)   \
  ROW(MEMBER, VARPHASE, QZ_CUSTOMVARPHASEPARAM_CUSTOMVARSTRUCT, 0, nullptr) \
  ROW(MEMBER, VARVALUE, QZ_REALVARIABLE, 0, nullptr)                        \
  ROW(MEMBER, VARUNITS, QZ_STRINGPARAMETER, 0, nullptr)                     \
  ROW(MEMBER, VAREQN, QZ_STRINGPARAMETER, 0, nullptr)                       \
  ROW(ASSIGNMENTS)

// Custom kinetics of one reaction.
#define QZ_BODY_CUSTOMRXNPARAM(ROW)                                               \
  ROW(MEMBER, VARNAMELIST, QZ_STRINGSET, 0, nullptr)                              \
  ROW(MEMBER, OUTPUTVARNAME, QZ_STRINGPARAMETER, 0, nullptr)                      \
  ROW(MEMBER, CUSTOMVARS, qz::Array_S<QZ_CUSTOMVARSTRUCT>, 0, nullptr)            \
  ROW(MEMBER, RATEEXPRESSION, QZ_STRINGPARAMETER, 0, nullptr)                     \
  ROW(MEMBER, RATEEXPRESSIONSTATUS, QZ_RATEVALIDPARAM_CUSTOMRXNPARAM, 0, nullptr) \
  ROW(DIMENSIONS)

// The stoichiometry of one component in one phase.
#define QZ_BODY_CSTOICHPARAM(ROW)                                                      \
  ROW(MEMBER, ACTIVERXN, QZ_STRINGSET, 0, "Reactions in which component participates") \
  ROW(MEMBER, COEF, qz::Array_S<QZ_REALVARIABLE>, 0,                                   \
      "Stoichiometric coeff of component in reaction")                                 \
  ROW(ASSIGNMENTS)                                                                     \
  ROW(DIMENSIONS)

// --- the configuration and its parameter unions ------------------------------------------

// The kinetics type of a reaction or a kinetic class.
#define QZ_BODY_RXNCLSDEFSTRUCT(ROW) \
  ROW(MEMBER, RXNCLASS, QZ_RXNCLASSDEF_RXNCLSDEFSTRUCT, 0, nullptr)

// The parameters of one kinetic class.
#define QZ_BODY_VEXCLSPARAMUNION(ROW)                                        \
  ROW(MEMBER, NSUBCLS, QZ_INTEGERPARAMETER, 0, "Number of subclasses")       \
  QZ_ARRAY_ROWS(ROW, SET1, GLHHW, qz::Array_I<QZ_GLHHWCLSPARAM>, 0, nullptr) \
  QZ_ARRAY_ROWS(ROW, SET1, EQUIL, qz::Array_I<QZ_EQUILCLSPARAM>, 0, nullptr) \
  ROW(INDEX_SETS)                                                            \
  ROW(ASSIGNMENTS)                                                           \
  ROW(DIMENSIONS)

// The parameters of one reaction. ACTIVEPHASE and PROPOPTION are the
// enclosing configuration's, found by name.
#define QZ_BODY_VEXRXNPARAMUNION(ROW)                                                            \
  ROW(EXTERNALS, (ACTIVEPHASE, QZ_STRINGSET), (PROPOPTION, QZ_STRINGPARAMETER))                  \
  ROW(MEMBER, STATUS, QZ_RXNSTATUSDEF, 0, nullptr)                                               \
  ROW(MEMBER, PHASE, QZ_RXNPHASEDEF, 0, nullptr)                                                 \
  ROW(MEMBER, CBASIS, QZ_CBASISDEF, 0, nullptr)                                                  \
  ROW(MEMBER, RBASIS, QZ_RBASISDEF, 0, nullptr)                                                  \
  ROW(MEMBER, KMETHOD, QZ_KMETHODDEF, 0, nullptr)                                                \
  ROW(MEMBER, REVERSIBLE, QZ_YESNO, 0, nullptr)                                                  \
  ROW(MEMBER, ISUBCLS, QZ_INTEGERPARAMETER, 0, nullptr)                                          \
  ROW(MEMBER, PRE_EXP, QZ_NOTYPE, 0,                                                             \
      "Pre-exponential constant or rate constant at reference temperature")                      \
  ROW(MEMBER, ACT_ENERGY, QZ_ENERGY_ACT, 0, "Activation energy")                                 \
  ROW(MEMBER, TEMP_EXP, QZ_REALVARIABLE, 0, "Temperature exponent for rate constant")            \
  ROW(MEMBER, TREF, QZ_TEMPERATURE, 0, "Reference temperature for kinetic factor")               \
  ROW(MEMBER, ACTIVECOMPS, QZ_STRINGSET, 0, "Components that contribute to the driving force")   \
  ROW(MEMBER, EXPONENT, qz::Array_S<QZ_REALVARIABLE>, 0, "component exponents")                  \
  ROW(MEMBER, RATEUNITVOL, QZ_RATEUNITVOLDEF, 0, nullptr)                                        \
  ROW(MEMBER, RATEUNITCATWT, QZ_RATEUNITCATWTDEF, 0, nullptr)                                    \
  ROW(MEMBER, PRESUNIT, QZ_PRESUNITDEF, 0, nullptr)                                              \
  ROW(MEMBER, REACTANTS, QZ_STRINGSET, 0, "component id of reactants")                           \
  ROW(MEMBER, PRODUCTS, QZ_STRINGSET, 0, "component id of products")                             \
  ROW(MEMBER, RXNCOMPS, QZ_STRINGSET, 0, "component id of all species relevant to the reaction") \
  ROW(MEMBER, REVPARAMCALC, QZ_REVPARAMCALCTYPE_VEXRXNPARAMUNION, 0, nullptr)                    \
  ROW(MEMBER, ACTIVECOMPSREV, QZ_STRINGSET, 0,                                                   \
      "Components that contribute to the reverse driving force")                                 \
  ROW(MEMBER, EXPONENTREV, qz::Array_S<QZ_REALVARIABLE>, 0,                                      \
      "component exponents for reverse reaction")                                                \
  ROW(MEMBER, KEQMETHOD, QZ_KEQMETHODDEF_VEXRXNPARAMUNION, 0, nullptr)                           \
  QZ_ARRAY_ROWS(ROW, SET1_SET2, KEQCOEF, qz::Array_II<QZ_REALVARIABLE>, 0,                       \
                "Coef for calculating equilibrium constant")                                     \
  QZ_ARRAY_ROWS(ROW, SET1, DTEQ, qz::Array_I<QZ_TEMP_DIFF>, 0,                                   \
                "Temperature approach to equilibrium")                                           \
  ROW(MEMBER, TREF_DH, QZ_TEMPERATURE, 0, "Reference temperature for heat of reaction")          \
  ROW(MEMBER, PREF_DH, QZ_PRESSURE, 0, "Reference pressure for heat of reaction")                \
  ROW(MEMBER, PHASE_DH, QZ_VEXRXNPHASE, 0, "Reference phase for heat of reaction")               \
  ROW(MEMBER, DHOPT, QZ_DHOPTTYPE_VEXRXNPARAMUNION, 0,                                           \
      "Option for calculation of heat of reaction")                                              \
  ROW(MEMBER, DHRXNREF, QZ_ENTH_MOL, 0, "Specified heat of reaction at reference conditions")    \
  ROW(MEMBER, HASIONS, QZ_YESNO, 0, nullptr)                                                     \
  ROW(MEMBER, CORVANECUSTOM, QZ_YESNO, 0, nullptr)                                               \
  QZ_ARRAY_ROWS(ROW, SET1, POWERLAW, qz::Array_I<QZ_POWERLAWRXNPARAM>, 0, nullptr)               \
  QZ_ARRAY_ROWS(ROW, SET1, LHHW, qz::Array_I<QZ_LHHWRXNPARAM>, 0, nullptr)                       \
  QZ_ARRAY_ROWS(ROW, SET1, GLHHW, qz::Array_I<QZ_GLHHWRXNPARAM>, 0, nullptr)                     \
  QZ_ARRAY_ROWS(ROW, SET1, EQUIL, qz::Array_I<QZ_EQUILRXNPARAM>, 0, nullptr)                     \
  QZ_ARRAY_ROWS(ROW, SET1, CUSTOM, qz::Array_I<QZ_CUSTOMRXNPARAM>, 0, nullptr)                   \
  ROW(MEMBER, RATEUNITCONV, QZ_REALVARIABLE, 0, nullptr)                                         \
  ROW(MEMBER, CONCUNITCONV1, QZ_REALPARAMETER, 0, nullptr)                                       \
  ROW(MEMBER, CONCUNITCONV2, QZ_REALPARAMETER, 0, nullptr)                                       \
  ROW(INDEX_SETS)                                                                                \
  ROW(ASSIGNMENTS)                                                                               \
  ROW(DIMENSIONS)

// The basic configuration: sets, counts, lists, stoichiometry, activities
// and options. DUMMYCUSTOMVAR is an embedded structure built by its own
// constructor (construction enabled, no container).
#define QZ_BODY_VEXRXNBASECFG(ROW)                                                                 \
  ROW(MEMBER, ACTIVEPHASE, QZ_STRINGSET, 0, "list of active phases")                               \
  ROW(MEMBER, RXNSET, QZ_STRINGSET, 0, "set for reaction names")                                   \
  ROW(MEMBER, CLSSET, QZ_INTEGERSET, 0, "set for active classes ")                                 \
  ROW(MEMBER, RXNLISTSET, QZ_INTEGERSET, 0, "set for reaction list")                               \
  ROW(MEMBER, CONCTYPESET, QZ_INTEGERSET, 0, "set for conctype")                                   \
  ROW(MEMBER, NRXN, QZ_INTEGERPARAMETER0_VEXRXNBASECFG, 0, "Total number of reaction")             \
  ROW(MEMBER, NCLS, QZ_INTEGERPARAMETER0_VEXRXNBASECFG, 0,                                         \
      "Total number of active kinetic classes")                                                    \
  ROW(MEMBER, NCONCTYPE, QZ_INTEGERPARAMETER0_VEXRXNBASECFG, 0, "Total number of Conc")            \
  ROW(MEMBER, VEXVERSION, QZ_STRINGPARAMETER, 0, nullptr)                                          \
  ROW(MEMBER, CSTOICH, qz::Array_SS<QZ_CSTOICHPARAM>, 0, nullptr)                                  \
  QZ_ARRAY_ROWS(ROW, SET1, RXNLIST, qz::Array_I<QZ_STRINGPARAMETER>, 0, nullptr)                   \
  QZ_ARRAY_ROWS(ROW, SET1, ACTIVECLS, qz::Array_I<QZ_STRINGPARAMETER>, 0, nullptr)                 \
  QZ_ARRAY_ROWS(ROW, SET2, RXNCLS, qz::Array_SI<QZ_INTEGERPARAMETER>, 0, nullptr)                  \
  QZ_ARRAY_ROWS(ROW, SET1_SET2, ACTIVECONCTYPE, qz::Array_II<QZ_STRINGPARAMETER>, 0, nullptr)      \
  ROW(MEMBER, CLSCONCTYPE, qz::Array_I<QZ_INTEGERPARAMETER>, 0, nullptr)                           \
  ROW(MEMBER, RXNCONCTYPE, qz::Array_S<QZ_INTEGERPARAMETER>, 0, nullptr)                           \
  ROW(MEMBER, RXNACTDEF, QZ_STRINGSET, 0, "Reaction activity classes")                             \
  ROW(MEMBER, RXNACT, qz::Array_S<QZ_REALVARIABLE>, 0, "default Reaction activity value")          \
  ROW(MEMBER, ACTIVEACT, qz::Array_S<QZ_STRINGSET>, 0,                                             \
      "Active Activity classes for each reaction")                                                 \
  ROW(MEMBER, PROPOPTION, QZ_PROPMODETYPE, 0, "Property calculation option(Simple or Rigorous)")   \
  ROW(MEMBER, CALCHEATOFREACTION, QZ_YESNO, 0, nullptr)                                            \
  ROW(MEMBER, POWMETHOD, QZ_POWMETHODDEF, 0, nullptr)                                              \
  ROW(MEMBER, EPSPOW, QZ_REALPARAMETER, 0, nullptr)                                                \
  ROW(MEMBER, REACTIONSVALID, QZ_LOGICALPARAMETER, 0, "Parameter used by Quellin GUI to validity") \
  ROW(MEMBER, DUMMYCUSTOMVAR, QZ_CUSTOMVARSTRUCT, 0, nullptr)                                      \
  ROW(INDEX_SETS)                                                                                  \
  ROW(ASSIGNMENTS)                                                                                 \
  ROW(DIMENSIONS)

// The full configuration: an identifier and one parameter union per kinetic
// class and per reaction. Its assignments and set-union helpers, which fill
// the unions from the class lists, are in reaction_configuration.cpp.
#define QZ_BODY_VEXRXNCFG(ROW)                                                      \
  ROW(MEMBER, ID, QZ_STRINGPARAMETER, 0, nullptr)                                   \
  ROW(MEMBER, CLSPARAM, qz::Array_I<QZ_VEXCLSPARAMUNION>, 0, nullptr)               \
  ROW(MEMBER, RXNPARAM, qz::Array_S<QZ_VEXRXNPARAMUNION>, 0, nullptr)               \
  ROW(DIMENSIONS)                                                                   \
  ROW(ASSIGNMENTS)                                                                  \
  ROW(DECLARE, QZ_SetValue& UnionFn116147064(QZ_IntegerSetIter& i);                 \
      QZ_SetValue & UnionFn116150064(QZ_IntegerSetIter & i, QZ_IntegerSetIter & j); \
      QZ_SetValue & UnionFn116151424();)
