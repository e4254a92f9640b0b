// Static title screens of the demo games: each canvas is drawn once on load,
// nothing animates, so an idle game page costs no CPU.

(function () {
  var SKY = "#36befa", ACCENT = "#2175b4", LIGHT = "#f7fbfe", WARM = "#ff8a3d", GOLD = "#ffc94d";

  // Small deterministic generator so every load draws the same picture.
  function seeded(seed) {
    return function () {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed / 2147483648;
    };
  }

  function vertical(ctx, h, stops) {
    var g = ctx.createLinearGradient(0, 0, 0, h);
    for (var i = 0; i < stops.length; i += 2) g.addColorStop(stops[i], stops[i + 1]);
    return g;
  }

  function roundRect(ctx, x, y, w, h, r) {
    ctx.beginPath();
    ctx.moveTo(x + r, y);
    ctx.arcTo(x + w, y, x + w, y + h, r);
    ctx.arcTo(x + w, y + h, x, y + h, r);
    ctx.arcTo(x, y + h, x, y, r);
    ctx.arcTo(x, y, x + w, y, r);
    ctx.closePath();
  }

  // One path for all puffs, so a translucent cloud has no darker overlaps.
  function cloud(ctx, x, y, s) {
    ctx.beginPath();
    [[0, 0, 14], [18, -8, 18], [38, 0, 12]].forEach(function (p) {
      ctx.moveTo(x + (p[0] + p[2]) * s, y + p[1] * s);
      ctx.arc(x + p[0] * s, y + p[1] * s, p[2] * s, 0, Math.PI * 2);
    });
    ctx.rect(x, y, 38 * s, 12 * s);
    ctx.fill();
  }

  function panel(ctx, x, y, w, h, lines) {
    ctx.fillStyle = "rgba(255,255,255,.88)";
    roundRect(ctx, x, y, w, h, 10);
    ctx.fill();
    ctx.textAlign = "left";
    for (var i = 0; i < lines.length; i++) {
      ctx.fillStyle = i % 2 ? ACCENT : "#6d869b";
      ctx.font = i % 2 ? "bold 22px sans-serif" : "13px sans-serif";
      ctx.fillText(lines[i], x + 16, y + 26 + i * 26 - (i % 2 ? 0 : 2));
    }
  }

  var draw = {};

  draw["sky-blocks"] = function (ctx, w, h) {
    ctx.fillStyle = vertical(ctx, h, [0, SKY, 1, "#c8eefe"]);
    ctx.fillRect(0, 0, w, h);
    ctx.fillStyle = "rgba(255,255,255,.8)";
    cloud(ctx, 470, 300, 1.4);
    cloud(ctx, 300, 60, 1);
    var cell = 20, cols = 10, rows = 17, ox = 40, oy = 20;
    ctx.fillStyle = "rgba(255,255,255,.35)";
    ctx.fillRect(ox, oy, cols * cell, rows * cell);
    var colors = [SKY, ACCENT, WARM, GOLD, "#7dd6fc", "#2fae6a"];
    var rnd = seeded(7);
    function block(c, r, color) {
      ctx.fillStyle = color;
      ctx.fillRect(ox + c * cell + 1, oy + r * cell + 1, cell - 2, cell - 2);
      ctx.fillStyle = "rgba(255,255,255,.35)";
      ctx.fillRect(ox + c * cell + 1, oy + r * cell + 1, cell - 2, 5);
    }
    for (var r = rows - 5; r < rows; r++) {
      var gap = Math.floor(rnd() * cols);
      for (var c = 0; c < cols; c++) {
        if (c !== gap && (r > rows - 4 || rnd() > 0.45)) block(c, r, colors[Math.floor(rnd() * colors.length)]);
      }
    }
    [[4, 3], [5, 3], [6, 3], [5, 4]].forEach(function (p) { block(p[0], p[1], WARM); });
    panel(ctx, 280, 110, 140, 120, ["得分", "12,800", "等级", "7"]);
    panel(ctx, 440, 110, 120, 120, ["下一个"]);
    var nx = 470, ny = 160;
    [[0, 0], [0, 1], [0, 2], [1, 2]].forEach(function (p) {
      ctx.fillStyle = ACCENT;
      ctx.fillRect(nx + p[0] * 18 + 10, ny + p[1] * 18 - 10, 16, 16);
    });
  };

  draw["island-quest"] = function (ctx, w, h) {
    var horizon = h * 0.55;
    ctx.fillStyle = vertical(ctx, h, [0, "#9fe0fd", 0.55, "#eaf8ff", 0.551, SKY, 1, ACCENT]);
    ctx.fillRect(0, 0, w, h);
    ctx.fillStyle = GOLD;
    ctx.beginPath(); ctx.arc(500, 70, 34, 0, 7); ctx.fill();
    ctx.fillStyle = "rgba(255,255,255,.9)";
    cloud(ctx, 190, 56, 1.2);
    cloud(ctx, 360, 100, 0.8);
    ctx.fillStyle = "#f6d58e";
    ctx.beginPath(); ctx.ellipse(260, horizon + 40, 150, 34, 0, 0, 7); ctx.fill();
    ctx.strokeStyle = "#8a5a2b"; ctx.lineWidth = 8;
    ctx.beginPath(); ctx.moveTo(240, horizon + 36); ctx.quadraticCurveTo(236, horizon - 40, 262, horizon - 90); ctx.stroke();
    ctx.fillStyle = "#2fae6a";
    [[-70, 10], [60, 0], [-40, 40], [40, 44], [0, -30]].forEach(function (d) {
      ctx.beginPath();
      ctx.moveTo(262, horizon - 90);
      ctx.quadraticCurveTo(262 + d[0] * 0.6, horizon - 120 + d[1] * 0.3, 262 + d[0], horizon - 90 + d[1]);
      ctx.quadraticCurveTo(262 + d[0] * 0.5, horizon - 100 + d[1] * 0.6, 262, horizon - 90);
      ctx.fill();
    });
    ctx.fillStyle = "#b5651d"; ctx.fillRect(310, horizon + 16, 44, 28);
    ctx.fillStyle = GOLD; ctx.fillRect(310, horizon + 16, 44, 9);
    ctx.strokeStyle = "#c0392b"; ctx.lineWidth = 4;
    ctx.beginPath(); ctx.moveTo(170, horizon + 28); ctx.lineTo(186, horizon + 44); ctx.moveTo(186, horizon + 28); ctx.lineTo(170, horizon + 44); ctx.stroke();
    ctx.fillStyle = "#8a5a2b";
    ctx.beginPath(); ctx.moveTo(440, 300); ctx.lineTo(540, 300); ctx.lineTo(525, 320); ctx.lineTo(455, 320); ctx.fill();
    ctx.fillStyle = "#fff";
    ctx.beginPath(); ctx.moveTo(490, 230); ctx.lineTo(490, 295); ctx.lineTo(530, 295); ctx.fill();
    ctx.strokeStyle = "rgba(255,255,255,.7)"; ctx.lineWidth = 2;
    for (var i = 0; i < 6; i++) {
      var x = 40 + i * 95, y = 300 + (i % 3) * 22;
      ctx.beginPath(); ctx.moveTo(x, y); ctx.quadraticCurveTo(x + 12, y - 8, x + 24, y); ctx.quadraticCurveTo(x + 36, y + 8, x + 48, y); ctx.stroke();
    }
    panel(ctx, 16, 16, 120, 60, ["金币", "320"]);
  };

  draw["dragon-chess"] = function (ctx, w, h) {
    ctx.fillStyle = LIGHT; ctx.fillRect(0, 0, w, h);
    var s = 36, bx = 40, by = 28;
    ctx.fillStyle = "#f3e2c0";
    roundRect(ctx, bx - 22, by - 22, 8 * s + 44, 9 * s + 44, 8);
    ctx.fill();
    ctx.strokeStyle = "#b98a4e"; ctx.lineWidth = 1.5;
    ctx.beginPath();
    for (var r = 0; r < 10; r++) { ctx.moveTo(bx, by + r * s); ctx.lineTo(bx + 8 * s, by + r * s); }
    for (var c = 0; c < 9; c++) {
      var edge = c === 0 || c === 8;
      ctx.moveTo(bx + c * s, by); ctx.lineTo(bx + c * s, by + (edge ? 9 : 4) * s);
      if (!edge) { ctx.moveTo(bx + c * s, by + 5 * s); ctx.lineTo(bx + c * s, by + 9 * s); }
    }
    [[0, 3], [7, 3]].forEach(function (p) {
      ctx.moveTo(bx + 3 * s, by + p[0] * s); ctx.lineTo(bx + 5 * s, by + (p[0] + 2) * s);
      ctx.moveTo(bx + 5 * s, by + p[0] * s); ctx.lineTo(bx + 3 * s, by + (p[0] + 2) * s);
    });
    ctx.stroke();
    ctx.fillStyle = "#b98a4e"; ctx.font = "20px sans-serif"; ctx.textAlign = "center";
    ctx.fillText("楚 河", bx + 2 * s, by + 4.5 * s + 7);
    ctx.fillText("汉 界", bx + 6 * s, by + 4.5 * s + 7);
    var back = ["車", "馬", "象", "士", "將", "士", "象", "馬", "車"];
    var red = ["俥", "傌", "相", "仕", "帥", "仕", "相", "傌", "俥"];
    function piece(c, r, ch, color) {
      var x = bx + c * s, y = by + r * s;
      ctx.fillStyle = "#fff8ea"; ctx.beginPath(); ctx.arc(x, y, 15, 0, 7); ctx.fill();
      ctx.strokeStyle = color; ctx.lineWidth = 2; ctx.stroke();
      ctx.fillStyle = color; ctx.font = "bold 16px sans-serif"; ctx.fillText(ch, x, y + 6);
    }
    for (c = 0; c < 9; c++) { piece(c, 0, back[c], ACCENT); piece(c, 9, red[c], "#c0392b"); }
    piece(1, 2, "砲", ACCENT); piece(7, 2, "砲", ACCENT); piece(1, 7, "炮", "#c0392b"); piece(4, 5, "炮", "#c0392b");
    for (c = 0; c < 9; c += 2) { piece(c, 3, "卒", ACCENT); piece(c, 6, "兵", "#c0392b"); }
    panel(ctx, 400, 40, 170, 110, ["黑方 · 云海棋手", "09:12", "天梯积分", "1,860"]);
    panel(ctx, 400, 226, 170, 110, ["红方 · 你", "10:00", "天梯积分", "1,742"]);
  };

  draw["star-courier"] = function (ctx, w, h) {
    ctx.fillStyle = vertical(ctx, h, [0, "#10294a", 1, ACCENT]);
    ctx.fillRect(0, 0, w, h);
    var rnd = seeded(42);
    ctx.fillStyle = "#fff";
    for (var i = 0; i < 90; i++) {
      ctx.globalAlpha = 0.4 + rnd() * 0.6;
      ctx.fillRect(rnd() * w, rnd() * h, rnd() < 0.2 ? 2 : 1, rnd() < 0.2 ? 2 : 1);
    }
    ctx.globalAlpha = 1;
    ctx.fillStyle = SKY; ctx.beginPath(); ctx.arc(470, 110, 56, 0, 7); ctx.fill();
    ctx.strokeStyle = GOLD; ctx.lineWidth = 6;
    ctx.beginPath(); ctx.ellipse(470, 110, 92, 20, -0.3, 0, 7); ctx.stroke();
    ctx.fillStyle = "#8aa0b8";
    [[70, 320, 22], [330, 280, 16], [210, 320, 10], [540, 300, 26]].forEach(function (a) {
      ctx.beginPath();
      for (var k = 0; k < 8; k++) {
        var ang = k / 8 * Math.PI * 2, rr = a[2] * (0.75 + rnd() * 0.35);
        ctx.lineTo(a[0] + Math.cos(ang) * rr, a[1] + Math.sin(ang) * rr);
      }
      ctx.fill();
    });
    ctx.save();
    ctx.translate(250, 190); ctx.rotate(0.7);
    ctx.fillStyle = WARM;
    ctx.beginPath(); ctx.moveTo(-26, 50); ctx.lineTo(-40, 74); ctx.lineTo(-14, 64); ctx.fill();
    ctx.beginPath(); ctx.moveTo(26, 50); ctx.lineTo(40, 74); ctx.lineTo(14, 64); ctx.fill();
    ctx.fillStyle = GOLD;
    ctx.beginPath(); ctx.moveTo(-12, 66); ctx.lineTo(12, 66); ctx.lineTo(0, 100); ctx.fill();
    ctx.fillStyle = "#fff";
    ctx.beginPath(); ctx.moveTo(0, -70); ctx.quadraticCurveTo(36, -30, 24, 66); ctx.lineTo(-24, 66); ctx.quadraticCurveTo(-36, -30, 0, -70); ctx.fill();
    ctx.fillStyle = SKY; ctx.beginPath(); ctx.arc(0, -10, 12, 0, 7); ctx.fill();
    ctx.restore();
    ctx.fillStyle = "#d9a55b";
    [[360, 200], [390, 230], [340, 236]].forEach(function (b) {
      ctx.fillRect(b[0], b[1], 22, 18);
      ctx.strokeStyle = "#8a5a2b"; ctx.lineWidth = 2;
      ctx.beginPath(); ctx.moveTo(b[0] + 11, b[1]); ctx.lineTo(b[0] + 11, b[1] + 18); ctx.stroke();
    });
    panel(ctx, 16, 16, 150, 60, ["距离银河尽头", "12.6 光年"]);
  };

  document.addEventListener("DOMContentLoaded", function () {
    var canvases = document.querySelectorAll("canvas[data-game]");
    for (var i = 0; i < canvases.length; i++) {
      var cv = canvases[i], fn = draw[cv.getAttribute("data-game")];
      if (fn && cv.getContext) fn(cv.getContext("2d"), cv.width, cv.height);
    }
  });

  // Buttons with data-fullscreen="id" show that element over the whole screen.
  document.addEventListener("click", function (e) {
    var button = e.target.closest ? e.target.closest("[data-fullscreen]") : null;
    if (!button) return;
    var element = document.getElementById(button.getAttribute("data-fullscreen"));
    if (element && element.requestFullscreen) element.requestFullscreen().catch(function () {});
  });
})();
