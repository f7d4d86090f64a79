// Writes a file of the page into the site, made small: the page is meant to stay
// under 105,000 bytes before compression, and comments and long names cost bytes.
//
//   node web/make_small.cjs IN OUT [--module]
//
// JavaScript goes through terser (Debian's node-terser): names shortened, comments
// dropped. --module is for the module's own script, brombel.js, which emscripten
// writes at the top level: its names are shortened there too, all but Module, through
// which the page talks to it. --worker is for the service worker, whose top-level
// names nothing else sees. Both run only in a browser with WebAssembly (the page loads
// the one and registers the other only then), so they may use what every such browser
// has, arrow functions first; the page's own script (its parts, web/page_*.js, and
// the inline one) stays in the JavaScript every browser reads, to tell one without
// WebAssembly why it cannot play. In an HTML file, the inline script gets the same,
// the style sheet loses its comments and spacing, and lines lose their indentation.
'use strict';
const fs = require('fs');
const { minify } = require('terser');

const kModuleName = 'Module';  // what the page sets up before brombel.js runs

// `top_level`: the script's own top-level names are shortened too, all but those in
// `reserved`. `modern`: it may be written in ES2015.
async function small_script(code, { top_level = false, reserved = [], modern = false } = {}) {
  const result = await minify(code, {
    ecma: modern ? 2015 : 5,
    compress: { passes: 2, unsafe_arrows: modern, unsafe_methods: modern },
    mangle: top_level ? { toplevel: true, reserved } : true,
    toplevel: top_level,
    format: { comments: false, wrap_func_args: false },
  });
  return result.code;
}

function small_style(css) {
  return css.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\s+/g, ' ')
      .replace(/\s*([{};,])\s*/g, '$1').replace(/: /g, ':').replace(/;}/g, '}').trim();
}

async function small_page(html) {
  const pieces = html.split(/(<script>[\s\S]*?<\/script>|<style>[\s\S]*?<\/style>)/);
  const out = [];
  for (const piece of pieces) {
    if (piece.startsWith('<script>')) {
      out.push('<script>' + await small_script(piece.slice(8, -9)) + '</script>');
    } else if (piece.startsWith('<style>')) {
      out.push('<style>' + small_style(piece.slice(7, -8)) + '</style>');
    } else {
      out.push(piece.replace(/\n\s+/g, '\n'));
    }
  }
  return out.join('');
}

async function main() {
  const [input, output, flag] = process.argv.slice(2);
  const text = fs.readFileSync(input, 'utf8');
  const kinds = {
    '--module': { top_level: true, reserved: [kModuleName], modern: true },
    '--worker': { top_level: true, modern: true },
  };
  const small = input.endsWith('.html') ? await small_page(text)
                                        : await small_script(text, kinds[flag]);
  fs.writeFileSync(output, small);
}

main().catch((error) => {
  console.error(`make_small: ${error.message}`);
  process.exit(1);
});
