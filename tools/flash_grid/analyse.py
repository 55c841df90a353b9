#!/usr/bin/env python3
# flash_grid/analyse.py OUT: per state (mixture, form, case): each basis's verdict and answer; flags
# a basis unconverged where another converges, and two converged bases
# whose T, P or VF of a stream differ.
import json, glob, sys, collections, re
out = sys.argv[1]
states = collections.defaultdict(dict)
for f in glob.glob(out + '/*.json'):
    name = f.split('/')[-1][:-5]
    mk, fk, basis, case = name.split('_')
    txt = open(f).read()
    try:
        d = json.loads(txt[:txt.rindex('exit')])
    except Exception:
        states[(mk, fk, case)][basis] = ('error', None, '')
        continue
    ans = {}
    for s in ('S', 'S2'):
        if s in d.get('streams', {}):
            v = d['streams'][s]['values']
            ans[s] = tuple(v.get(k, {}).get('value') for k in ('T', 'P', 'VF'))
    states[(mk, fk, case)][basis] = (d.get('converged'), ans, d.get('message', '')[:150])
unconv = diff = 0
for key in sorted(states):
    b = states[key]
    conv = [x for x in b if b[x][0] is True]
    if not conv: continue
    # SmoothEquation's answer is displaced at a bubble or dew point by its
    # smoothing: not compared.
    sharp = [x for x in conv if x != 'SmoothEquation']
    ref = b[sharp[0]][1] if sharp else None
    for x in sharp[1:]:
        for s in ref:
            r, a = ref[s], b[x][1].get(s)
            if a is None or any(abs((p or 0) - (q or 0)) > 1e-4 * max(1, abs(p or 0)) for p, q in zip(r, a)):
                print('DIFF', key, sharp[0], r, x, a); diff += 1
    for x in b:
        if b[x][0] is not True:
            print('UNCONV', key, x, '|', b[x][2]); unconv += 1
print('unconverged where another converges:', unconv, ' differing answers:', diff)
