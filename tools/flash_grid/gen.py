#!/usr/bin/env python3
# flash_grid/gen.py OUT: a grid of problem files over mixtures, forms, bases and specifications:
# one stream at T and P; one with P and VFR fixed, T free; two streams by H
# (S1 at T,P; S2 at a lower P, T free); T and VFR fixed with P free.
import itertools, os, sys
from mixtures import bases, forms, mixes
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
def stream(name, comps, flows, form, basis):
    lines = [f'instance {name} MATERIALSTREAM', f'components {name} {comps}',
             f'set {name}.VALIDPHASES {form}', f'set {name}.FLASHBASIS {basis}',
             f'fix {name}.FR {sum(flows)}']
    for c, f in zip(comps.split(','), flows):
        lines.append(f'fix {name}.FCR("{c}") {f}')
    return lines
n = 0
for (mk, (comps, flows)), (fk, form), basis in itertools.product(mixes.items(), forms.items(), bases):
    if fk == 'fw' and 'WATER' not in comps: continue
    cases = {}
    for T in (40, 90, 140):
        cases[f'tp{T}'] = stream('S', comps, flows, form, basis) + [f'fix S.T {T}', 'fix S.P 3']
    for vf in (0, 0.4, 1):
        cases[f'pv{vf}'] = stream('S', comps, flows, form, basis) + [f'fix S.P 2', f'fix S.VFR {vf}', 'free S.T']
        cases[f'tv{vf}'] = stream('S', comps, flows, form, basis) + [f'fix S.T 90', f'fix S.VFR {vf}', 'free S.P']
    for T in (60, 110):
        cases[f'ph{T}'] = (stream('S1', comps, flows, form, 'Equation') + [f'fix S1.T {T}', 'fix S1.P 4'] +
                           stream('S2', comps, flows, form, basis) + ['fix S2.P 1.5', 'free S2.T', 'connect S1.H S2.H'])
    for ck, lines in cases.items():
        fn = f'{out}/{mk}_{fk}_{basis}_{ck}.solve'
        with open(fn, 'w') as f:
            f.write('# qzhost solve --file ' + fn + '\n' + '\n'.join(lines) + '\n')
        n += 1
print(n)
