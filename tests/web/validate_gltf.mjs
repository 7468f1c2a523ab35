// Runs the glTF validator over .glb files and prints each file's errors and
// warnings, then the counts over them all:
//   node validate_gltf.mjs FILE_OR_FOLDER...
// Exits 1 when any file has an error or a warning.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import validator from "gltf-validator";

function glbFiles(path) {
  if (!statSync(path).isDirectory()) return [path];
  return readdirSync(path).sort().flatMap((name) => {
    const full = join(path, name);
    return statSync(full).isDirectory() ? glbFiles(full) : name.endsWith(".glb") ? [full] : [];
  });
}

// The loader's test folder keeps broken files on purpose: they are named so.
const files = process.argv.slice(2).flatMap(glbFiles).filter((f) => !/[/\\]broken_[^/\\]*$/.test(f));
let errors = 0, warnings = 0;
for (const file of files) {
  const report = await validator.validateBytes(new Uint8Array(readFileSync(file)), {
    uri: file, maxIssues: 20, externalResourceFunction: () => Promise.reject(new Error("no external files")),
  });
  const { numErrors, numWarnings, messages } = report.issues;
  errors += numErrors;
  warnings += numWarnings;
  for (const m of messages.filter((m) => m.severity <= 1)) {
    console.log(`${file}: ${m.severity === 0 ? "error" : "warning"} ${m.code} at ${m.pointer}: ${m.message}`);
  }
}
console.log(`glTF validator: ${files.length} files, ${errors} errors, ${warnings} warnings`);
process.exit(errors + warnings === 0 ? 0 : 1);
