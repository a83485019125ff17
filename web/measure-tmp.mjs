import { spawn } from 'node:child_process';
import readline from 'node:readline';
import { parsePgn, startingPosition } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { makeFen } from 'chessops/fen';
const [cmd, ...args] = process.argv[2].split(' ');
const gos = process.argv.slice(3);
const kt = '1. e4 d6 2. d4 Nf6 3. Nc3 g6 4. Be3 Bg7 5. Qd2 c6 6. f3 b5 7. Nge2 Nbd7 8. Bh6 Bxh6 9. Qxh6 Bb7 10. a3 e5 11. O-O-O Qe7 12. Kb1 a6 13. Nc1 O-O-O 14. Nb3 exd4 15. Rxd4 c5 16. Rd1 Nb6 17. g3 Kb8 18. Na5 Ba8 19. Bh3 d5 20. Qf4+ Ka7 21. Rhe1 d4 22. Nd5 Nbxd5 23. exd5 Qd6 24. Rxd4 cxd4 25. Re7+ Kb6 26. Qxd4+ Kxa5 27. b4+ Ka4 28. Qc3 Qxd5 29. Ra7 Bb7 30. Rxb7 Qc4 31. Qxf6 Kxa3 32. Qxa6+ Kxb4 33. c3+ Kxc3 34. Qa1+ Kd2 35. Qb2+ Kd1 36. Bf1 Rd2 37. Rd7 Rxd7 38. Bxc4 bxc4 39. Qxh8 Rd3 40. Qa8 c3 41. Qa4+ Ke1';
const g = parsePgn(kt)[0]; const pos = startingPosition(g.headers).unwrap();
const fens = [makeFen(pos.toSetup())];
for (const n of g.moves.mainline()) { pos.play(parseSan(pos, n.san)); fens.push(makeFen(pos.toSetup())); }
const p = spawn(cmd, args, { stdio: ['pipe', 'pipe', 'inherit'] });
const rl = readline.createInterface({ input: p.stdout });
let waiter = null; const infos = [];
rl.on('line', (l) => { if (l.startsWith('info depth')) infos.push(l); if (waiter && l.startsWith(waiter.w)) { const w = waiter; waiter = null; w.r(l); } });
const ask = (c, w) => new Promise((r) => { waiter = { w, r }; p.stdin.write(c + '\n'); });
await ask('uci', 'uciok');
for (const go of gos) { const d = Number(go.match(/depth (\d+)/)[1]); let reached = 0;
  const times = [];
  await ask('ucinewgame\nisready', 'readyok');
  const t0 = Date.now();
  for (const f of fens) { const t = Date.now(); infos.length = 0; await ask(`position fen ${f}\ngo ${go}`, 'bestmove'); times.push(Date.now() - t); const last = infos[infos.length - 1]; if (last && Number(last.split(" ")[2]) >= d) reached++; }
  times.sort((a, b) => a - b);
  console.log(`${go}: reached ${reached} ${fens.length} positions ${(Date.now() - t0) / 1000}s median ${times[times.length >> 1]} p90 ${times[Math.floor(times.length * 0.9)]} max ${times[times.length - 1]}`);
}
p.stdin.write('quit\n');
