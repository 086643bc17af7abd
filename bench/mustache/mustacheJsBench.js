// Renders one template over one data tree with mustache.js and prints the
// mean time of a rendering in milliseconds as JSON.
// Usage: node mustacheJsBench.js TEMPLATE DATA.json ITERATIONS
'use strict';
const fs = require('fs');
let Mustache;
try {
    Mustache = require('mustache');
} catch (e) {
    Mustache = require('/usr/share/nodejs/mustache');
}

const [templatePath, dataPath, iterationText] = process.argv.slice(2);
const template = fs.readFileSync(templatePath, 'utf8');
const view = JSON.parse(fs.readFileSync(dataPath, 'utf8'));
const iterations = Math.max(1, parseInt(iterationText || '20', 10));

Mustache.parse(template); // parsed once and cached: only rendering is timed
let output = '';
for (let i = 0; i < 3; ++i)
    output = Mustache.render(template, view); // warm up the JIT

const times = [];
for (let i = 0; i < iterations; ++i) {
    const start = process.hrtime.bigint();
    output = Mustache.render(template, view);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
}
times.sort((a, b) => a - b);
const mean = times.reduce((a, b) => a + b, 0) / times.length;
process.stdout.write(JSON.stringify({
    version: Mustache.version,
    meanMs: mean,
    medianMs: times[Math.floor(times.length / 2)],
    outputLength: output.length,
}) + '\n');
