# The grid's mixtures (components, kmol/hr), forms and bases, shared by
# gen.py, resolve.py and coupled.py.
mixes = {
    'bt': ('BENZENE,TOLUENE', [60, 40]),
    'hw': ('N-HEXANE,WATER', [30, 70]),
    'tw': ('TOLUENE,WATER', [20, 80]),
    'bpw': ('BENZENE,PROPANE,WATER', [12.0632, 58.3684, 29.5684]),
    'hab': ('N-HEXANE,ACETONE,N-BUTANE,WATER', [8.1945, 21.1615, 3.5516, 67.0924]),
    'php': ('N-PENTANE,N-HEXANE,N-HEPTANE', [30, 40, 30]),
}
forms = {'vl': 'Vapor-Liquid', 'vll': 'Vapor-Liquid-Liquid', 'fw': 'Vapor-Liquid-FreeWater'}
bases = ['Equation', 'SmoothEquation', 'Procedure', 'ProcedurePH', 'ProcedurePV', 'ProcedureTV']
