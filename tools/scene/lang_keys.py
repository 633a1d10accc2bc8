"""Adds a module's interface texts to the shipped language tables (assets/lang/<code>.json), keeping
every key that is there already."""
import json
import os


def add_language_keys(root, lang):
    """`lang` maps a language code to {key: text}; each table is read, updated and written back."""
    for code, words in lang.items():
        path = os.path.join(root, 'assets', 'lang', code + '.json')
        with open(path, encoding='utf-8') as f:
            table = json.load(f)
        table.update(words)
        with open(path, 'w', encoding='utf-8') as f:
            json.dump(table, f, ensure_ascii=False, indent=2)
            f.write('\n')
        print('wrote', 'assets/lang/%s.json' % code)
