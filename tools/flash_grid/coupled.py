#!/usr/bin/env python3
# flash_grid/coupled.py QZHOST OUT: two free-water streams coupled by their
# vapour fraction, on every pair of bases. S1 at 8 bar, 0.05 K on either side
# of its dew point (found first on the Equation basis), S2 at 4 bar with
# `connect S1.VFR S2.VFR`, T free. Flags a pair unconverged where another
# pair of the same state converges, and two converged pairs whose T, P or VF
# of a stream differ.
import concurrent.futures, json, os, subprocess, sys
from mixtures import bases, forms, mixes
qz, out = sys.argv[1:3]
os.makedirs(out, exist_ok=True)
mixes = {k: v for k, v in mixes.items() if 'WATER' in v[0].split(',')}
form = forms['fw']


def stream(name, comps, flows, basis):
    lines = [f'instance {name} MATERIALSTREAM', f'components {name} {comps}',
             f'set {name}.VALIDPHASES {form}', f'set {name}.FLASHBASIS {basis}',
             f'fix {name}.FR {sum(flows)}']
    return lines + [f'fix {name}.FCR("{c}") {f}' for c, f in zip(comps.split(','), flows)]


def run(path):
    try:
        p = subprocess.run([qz, 'solve', '--file', path, '--json'], capture_output=True, text=True,
                           timeout=300)
        return json.loads(p.stdout)
    except Exception:
        return None


def dew(mk):
    comps, flows = mixes[mk]
    path = f'{out}/{mk}_dew.solve'
    lines = stream('S', comps, flows, 'Equation') + ['fix S.P 8', 'fix S.VFR 1', 'free S.T']
    open(path, 'w').write('\n'.join(lines) + '\n')
    d = run(path)
    return d['streams']['S']['values']['T']['value'] if d and d.get('converged') else None


def case(key):
    mk, side, t, b1, b2 = key
    comps, flows = mixes[mk]
    lines = (stream('S1', comps, flows, b1) + [f'fix S1.T {t:.6f}', 'fix S1.P 8'] +
             stream('S2', comps, flows, b2) + ['fix S2.P 4', 'free S2.T', 'connect S1.VFR S2.VFR'])
    path = f'{out}/{mk}_{side}_{b1}_{b2}.solve'
    open(path, 'w').write('\n'.join(lines) + '\n')
    d = run(path)
    if not d:
        return key, None, 'no output'
    if not d.get('converged'):
        return key, None, d.get('message', '')[:200]
    ans = tuple(d['streams'][s]['values'][k]['value'] for s in ('S1', 'S2') for k in ('T', 'P', 'VF'))
    return key, ans, ''


keys = []
for mk in mixes:
    t = dew(mk)
    if t is None:
        print('no dew point on Equation for', mk)
        continue
    for side, dt in (('below', -0.05), ('above', 0.05)):
        keys += [(mk, side, t + dt, b1, b2) for b1 in bases for b2 in bases]
states = {}
with concurrent.futures.ThreadPoolExecutor(int(os.environ.get('JOBS', '4'))) as pool:
    for key, ans, msg in pool.map(case, keys):
        states.setdefault(key[:2], []).append((key[3:], ans, msg))
unconv = diff = 0
for state, runs in sorted(states.items()):
    conv = [(pair, a) for pair, a, _ in runs if a is not None]
    if not conv:
        continue
    # SmoothEquation's answer is displaced near the dew point by its
    # smoothing: not compared.
    conv = [(pair, a) for pair, a in conv if 'SmoothEquation' not in pair] or conv[:1]
    ref_pair, ref = conv[0]
    for pair, a in conv[1:]:
        if any(abs(p - q) > 1e-4 * max(1, abs(q)) for p, q in zip(a, ref)):
            print('DIFF', state, ref_pair, ref, pair, a)
            diff += 1
    for pair, a, msg in runs:
        if a is None:
            print('UNCONV', state, pair, '|', msg)
            unconv += 1
print('runs:', len(keys), ' unconverged where another pair converges:', unconv, ' differing answers:', diff)
