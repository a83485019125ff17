// SPDX-License-Identifier: GPL-3.0-or-later
// Written by web/tools/review/fit-curve.mjs: the review's score-to-result
// curve, fitted to this engine's scores at the review's budget over 1838
// positions of web/tools/review/fit-games.pgn. Do not edit by hand; run
// the script again (docs/web.md, "The review").
export const CURVE = { slope: 0.0041185 };
