// Prints the text pdf.js (the browsers' PDF viewer) gives for each page of a PDF, the way its
// text layer hands it to a copy: the page's text items in content order, a line feed where
// pdf.js ends a line, and a form feed after each page.
// Usage: node scripts/pdfjs_text.js <folder holding node_modules/pdfjs-dist> <file.pdf>
"use strict";
const fs = require("fs");
const path = require("path");

async function main() {
  const [prefix, file] = process.argv.slice(2);
  if (!prefix || !file) {
    console.error("usage: pdfjs_text.js <prefix> <file.pdf>");
    process.exit(2);
  }
  // pdf.js logs its warnings (missing canvas polyfills) to the standard output, which carries
  // the text: they go to the standard error instead.
  console.log = console.error;
  console.warn = console.error;
  const pdfjs = require(path.join(prefix, "node_modules", "pdfjs-dist", "legacy", "build", "pdf.js"));
  const data = new Uint8Array(fs.readFileSync(file));
  const doc = await pdfjs.getDocument({ data, disableFontFace: true, verbosity: 0 }).promise;
  let out = "";
  for (let n = 1; n <= doc.numPages; ++n) {
    const page = await doc.getPage(n);
    const content = await page.getTextContent();
    for (const item of content.items) {
      if (item.str !== undefined) out += item.str;
      if (item.hasEOL) out += "\n";
    }
    out += "\f";
  }
  process.stdout.write(out);
}

main().catch((error) => {
  console.error(String(error));
  process.exit(1);
});
