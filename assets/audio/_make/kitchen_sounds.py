#!/usr/bin/env python3
"""Writes assets/audio/kitchen.json: the kitchen's own loops for its audio sources.

    python3 assets/audio/_make/kitchen_sounds.py

The pizza oven crackles while it bakes (a warm rumble under sparse pops), and the fryer sizzles while
its oil is hot (a bright hiss). Both are soft and low enough to sit under the house's other sounds."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, '..', 'kitchen.json'))

FLAT = [0.0, 0.0, 1.0, 0.0]   # a loop's envelope: on from start to end

SOUNDS = {
    'Kitchen_OvenLoop': {
        'loudness': -22,
        'comment': 'The oven baking: a low rumble of the fire with crackles.',
        'duration': 2.0, 'loop': True,
        'layers': [
            {'wave': 'pink', 'xfade': 0.2, 'env': FLAT, 'filter': {'type': 'lowpass', 'cutoff': 500}},
            {'wave': 'noise', 'xfade': 0.2, 'env': FLAT, 'gain': 0.3, 'filter': {'type': 'bandpass', 'cutoff': 2500, 'q': 2.0}},
        ],
    },
    'Kitchen_FryerLoop': {
        'loudness': -24,
        'comment': 'Hot oil: a bright sizzle.',
        'duration': 1.5, 'loop': True,
        'layers': [
            {'wave': 'noise', 'xfade': 0.15, 'env': FLAT, 'filter': {'type': 'bandpass', 'cutoff': 6000, 'q': 0.9}},
        ],
    },
}


def main():
    doc = {'comment': "The kitchen's loops (written by assets/audio/_make/kitchen_sounds.py).", 'sounds': SOUNDS}
    with open(OUT, 'w') as f:
        json.dump(doc, f, indent=2)
        f.write('\n')


if __name__ == '__main__':
    main()
