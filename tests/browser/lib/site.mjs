// Makes databases with `kyx build` and exports them with `kyx export`, the
// way a user of the command-line host would, each export with a settings
// folder of its own (XDG_CONFIG_HOME), so that no setting of the machine or
// of another export leaks in.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { buildFixture, flatten, writeManifest } from './fixture.mjs';

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..');

// The binaries: KYX_BIN, else build/linux/bin (what scripts/test.sh builds).
export const BIN = path.resolve(process.env.KYX_BIN || path.join(REPO, 'build', 'linux', 'bin'));
export const KYX = path.join(BIN, 'kyx');

// Screenshots go beside the binaries' build folder unless told otherwise.
export const SCREENSHOTS = path.resolve(
  process.env.KYX_SCREENSHOTS || path.join(BIN, '..', 'screenshots'));

export function makeWorkDir(label) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `kyx-browser-${label}-`));
}

function run(args, env) {
  try {
    return execFileSync(KYX, args, { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    throw new Error(`kyx ${args.join(' ')} failed (${e.status}):\n${e.stdout}\n${e.stderr}`);
  }
}

export function buildDatabase(manifest, dbFile) {
  run(['build', manifest, dbFile], process.env);
  return dbFile;
}

// options: { nav: 'tree' | 'outline', split: 'cols' | 'rows', word: formatted
// notes through the converter instead of their plain text }.
// Returns { dir, index, log }: the site folder, its index.html and the
// export's log lines (message boxes, progress), parsed.
export function exportSite(dbFile, workDir, { nav, split, word = false }) {
  const name = `${nav}-${split}${word ? '-word' : ''}`;
  const dir = path.join(workDir, `site-${name}`);
  const config = path.join(workDir, `config-${name}`);
  const logFile = path.join(workDir, `export-${name}.log`);
  fs.mkdirSync(config, { recursive: true });
  const env = { ...process.env, XDG_CONFIG_HOME: config };
  run(['export', dbFile, '--all', '--out', dir, `--${split}`, `--${nav}`, word ? '--word' : '--no-word',
    '--log', logFile], env);
  const log = fs.readFileSync(logFile, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
  return { dir, index: path.join(dir, 'index.html'), log };
}

// The fixture database in a new work folder, named title.kyx (the file name
// is the site's title). Returns { work, fixture, entries, db }.
export function prepareFixture(label, title) {
  const work = makeWorkDir(label);
  const fixture = buildFixture(work);
  const db = buildDatabase(writeManifest(fixture, path.join(work, 'db')), path.join(work, `${title}.kyx`));
  return { work, fixture, entries: flatten(fixture), db };
}
