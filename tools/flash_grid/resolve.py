#!/usr/bin/env python3
# flash_grid/resolve.py QZHOST GRIDOUT OUT: re-solves stepped across a
# boundary. For each mixture and form of the grid whose Equation basis found
# the bubble and dew points at 2 bar (GRIDOUT's pv0 and pv1 runs), a stream
# on each basis is solved at 0.1 K on one side of the point, every unknown of
# its answer becomes a `value` line (as README's re-solve recipe writes
# them), and it is solved again at 0.1 K on the other side; the fresh solve
# there is the reference. Flags a re-solve unconverged where the fresh one
# converges, and one whose T, P or VF differ from the fresh answer.
import concurrent.futures, json, os, subprocess, sys
from mixtures import bases, forms, mixes
qz, grid, out = sys.argv[1:4]
os.makedirs(out, exist_ok=True)


def load(path):
    try:
        txt = open(path).read()
        return json.loads(txt[:txt.rindex('exit')] if 'exit' in txt else txt)
    except Exception:
        return None


def stream(comps, flows, form, basis, t):
    lines = ['instance S MATERIALSTREAM', f'components S {comps}', f'set S.VALIDPHASES {form}',
             f'set S.FLASHBASIS {basis}', f'fix S.FR {sum(flows)}']
    lines += [f'fix S.FCR("{c}") {f}' for c, f in zip(comps.split(','), flows)]
    return lines + [f'fix S.T {t:.6f}', 'fix S.P 2']


def run(path):
    p = subprocess.run([qz, 'solve', '--file', path, '--json'], capture_output=True, text=True,
                       timeout=300)
    try:
        return json.loads(p.stdout)
    except Exception:
        return None


def answer(d):
    v = d['streams']['S']['values']
    return tuple(v[k]['value'] for k in ('T', 'P', 'VF'))


def case(key):
    mk, fk, basis, side, t0, t1 = key
    comps, flows = mixes[mk]
    base = f'{out}/{mk}_{fk}_{basis}_{side}'
    first = stream(comps, flows, forms[fk], basis, t0)
    open(base + '_first.solve', 'w').write('\n'.join(first) + '\n')
    d0 = run(base + '_first.solve')
    if not d0 or not d0.get('converged'):
        return key, 'first unconverged', None, None
    values = [f'value {p} {v["value"]}' for p, v in d0['values'].items()
              if not v['fixed'] and not v['in no equation'] and v['value'] is not None]
    again = first + values + [f'fix S.T {t1:.6f}']
    open(base + '_again.solve', 'w').write('\n'.join(again) + '\n')
    fresh = stream(comps, flows, forms[fk], basis, t1)
    open(base + '_fresh.solve', 'w').write('\n'.join(fresh) + '\n')
    d1, df = run(base + '_again.solve'), run(base + '_fresh.solve')
    return key, 'ok', d1, df


keys = []
for mk in mixes:
    for fk in forms:
        if fk == 'fw' and 'WATER' not in mixes[mk][0]:
            continue
        points = []
        for vf in ('0', '1'):
            d = load(f'{grid}/{mk}_{fk}_Equation_pv{vf}.json')
            if d and d.get('converged'):
                points.append(('bubble' if vf == '0' else 'dew', d['streams']['S']['values']['T']['value']))
        for name, t in points:
            for basis in bases:
                keys.append((mk, fk, basis, name + '_up', t - 0.1, t + 0.1))
                keys.append((mk, fk, basis, name + '_down', t + 0.1, t - 0.1))
bad = 0
counts = {'first unconverged': 0, 'fresh unconverged': 0, 'both converged': 0}
with concurrent.futures.ThreadPoolExecutor(int(os.environ.get('JOBS', '4'))) as pool:
    for key, what, d1, df in pool.map(case, keys):
        if what != 'ok':
            counts[what] += 1
            continue
        fresh_ok = bool(df and df.get('converged'))
        again_ok = bool(d1 and d1.get('converged'))
        kind = ('both converged' if fresh_ok and again_ok else
                'fresh unconverged' if not fresh_ok else 're-solve unconverged')
        counts[kind] = counts.get(kind, 0) + 1
        if fresh_ok and not again_ok:
            bad += 1
            print('UNCONV', key, '|', (d1 or {}).get('message', 'no output')[:200])
        elif fresh_ok and again_ok:
            a, f = answer(d1), answer(df)
            if any(abs(p - q) > 1e-4 * max(1, abs(q)) for p, q in zip(a, f)):
                bad += 1
                print('DIFF', key, 'again', a, 'fresh', f)
print('re-solves:', len(keys), counts, ' unconverged or differing where the fresh solve converges:', bad)
