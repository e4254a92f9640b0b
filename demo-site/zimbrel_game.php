<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>游戏中心 - 晴空游戏</title>
<link rel="icon" href="/assets/logo.svg" type="image/svg+xml">
<link rel="stylesheet" href="/assets/portal.css">
<script src="/assets/portal.js"></script>
</head>
<body>
<header class="top">
  <div class="wrap">
    <a class="brand" href="/zimbrel.php"><img src="/assets/logo.svg" alt="">晴空游戏</a>
    <nav class="nav">
      <a href="/zimbrel.php">首页</a>
      <a class="on" href="/zimbrel_game.php">游戏中心</a>
      <a href="/pay.php">充值</a>
    </nav>
    <div class="aside"><span id="bridge-status" class="bridge" data-handovers="0">未连接微端</span></div>
  </div>
</header>

<main class="wrap">
  <div class="page-head">
    <div>
      <h1 id="game-title">游戏中心</h1>
      <p>精选好游，一键开玩，进度云端保存</p>
    </div>
    <div>
      <form id="search-form" class="search" role="search" data-submits="0">
        <input id="search" class="field" type="text" placeholder="搜索游戏名称或类型" autocomplete="off">
        <button class="btn" type="submit">搜索</button>
      </form>
      <div id="search-note" class="note"></div>
    </div>
  </div>

  <h2 class="section-title">热门游戏 <small>共 4 款</small></h2>
  <div class="games" id="game-list">
    <article class="card game" data-keywords="天空方块 休闲 益智 消除">
      <svg viewBox="0 0 220 112" preserveAspectRatio="xMidYMid slice" aria-hidden="true">
        <defs><linearGradient id="g1" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#36befa"/><stop offset="1" stop-color="#a9e4fd"/></linearGradient></defs>
        <rect width="220" height="112" fill="url(#g1)"/>
        <g fill="#fff" opacity=".75"><circle cx="36" cy="30" r="12"/><circle cx="52" cy="26" r="15"/><circle cx="68" cy="32" r="10"/></g>
        <g stroke="#fff" stroke-width="2">
          <rect x="120" y="16" width="18" height="18" fill="#ff8a3d"/><rect x="138" y="16" width="18" height="18" fill="#ff8a3d"/><rect x="138" y="34" width="18" height="18" fill="#ff8a3d"/>
          <rect x="86" y="76" width="18" height="18" fill="#2175b4"/><rect x="104" y="76" width="18" height="18" fill="#2175b4"/><rect x="122" y="76" width="18" height="18" fill="#7dd6fc"/><rect x="140" y="76" width="18" height="18" fill="#7dd6fc"/><rect x="158" y="76" width="18" height="18" fill="#ffc94d"/>
          <rect x="104" y="94" width="18" height="18" fill="#2175b4"/><rect x="122" y="94" width="18" height="18" fill="#ffc94d"/><rect x="140" y="94" width="18" height="18" fill="#ffc94d"/><rect x="158" y="94" width="18" height="18" fill="#7dd6fc"/><rect x="176" y="94" width="18" height="18" fill="#2175b4"/>
        </g>
      </svg>
      <div class="body">
        <h3>天空方块</h3>
        <div><span class="tag hot">热门</span><span class="tag">休闲益智</span></div>
        <p>云端堆叠方块，消行赢取星星。</p>
        <div class="row"><span class="online">12,408 人在玩</span>
          <button class="btn" type="button" id="open-game-1" data-title="天空方块" data-open="/games/sky-blocks.html">开始游戏</button></div>
      </div>
    </article>

    <article class="card game" data-keywords="海岛寻宝 冒险 探索 角色扮演">
      <svg viewBox="0 0 220 112" preserveAspectRatio="xMidYMid slice" aria-hidden="true">
        <defs><linearGradient id="g2" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#bfeaff"/><stop offset=".55" stop-color="#e9f8ff"/><stop offset=".56" stop-color="#36befa"/><stop offset="1" stop-color="#2175b4"/></linearGradient></defs>
        <rect width="220" height="112" fill="url(#g2)"/>
        <circle cx="178" cy="28" r="14" fill="#ffc94d"/>
        <ellipse cx="92" cy="70" rx="62" ry="14" fill="#f6d58e"/>
        <path d="M92 66c-2-16 0-28 6-38" stroke="#8a5a2b" stroke-width="4" fill="none"/>
        <g fill="#2fae6a"><path d="M98 28c-14-6-26-2-32 6 10-4 20-4 32-6z"/><path d="M98 28c10-10 24-10 32-4-12 0-22 2-32 4z"/><path d="M98 28c-4-12-14-18-24-16 10 4 18 10 24 16z"/><path d="M98 28c6 8 6 18 2 24 0-8-2-16-2-24z"/></g>
        <rect x="112" y="58" width="18" height="12" rx="2" fill="#b5651d"/><rect x="112" y="58" width="18" height="4" fill="#ffc94d"/>
        <path d="M20 92q10-5 20 0t20 0M150 98q10-5 20 0t20 0" stroke="#fff" stroke-width="2" fill="none" opacity=".7"/>
      </svg>
      <div class="body">
        <h3>海岛寻宝</h3>
        <div><span class="tag">冒险探索</span></div>
        <p>驾船出海，解开藏宝图上的谜题。</p>
        <div class="row"><span class="online">8,236 人在玩</span>
          <button class="btn" type="button" id="open-game-2" data-title="海岛寻宝" data-open="/games/island-quest.html">开始游戏</button></div>
      </div>
    </article>

    <article class="card game" data-keywords="龙纹棋局 棋牌 象棋 策略">
      <svg viewBox="0 0 220 112" preserveAspectRatio="xMidYMid slice" aria-hidden="true">
        <rect width="220" height="112" fill="#f3e2c0"/>
        <g stroke="#b98a4e" stroke-width="1.5">
          <path d="M10 14h200M10 42h200M10 70h200M10 98h200M10 14v84M38 14v84M66 14v84M94 14v84M122 14v84M150 14v84M178 14v84M206 14v84"/>
        </g>
        <g font-size="17" font-weight="700" text-anchor="middle" font-family="sans-serif">
          <circle cx="66" cy="42" r="15" fill="#fff8ea" stroke="#c0392b" stroke-width="2"/><text x="66" y="48" fill="#c0392b">帥</text>
          <circle cx="122" cy="70" r="15" fill="#fff8ea" stroke="#2175b4" stroke-width="2"/><text x="122" y="76" fill="#2175b4">車</text>
          <circle cx="150" cy="42" r="15" fill="#fff8ea" stroke="#2175b4" stroke-width="2"/><text x="150" y="48" fill="#2175b4">馬</text>
          <circle cx="38" cy="70" r="15" fill="#fff8ea" stroke="#c0392b" stroke-width="2"/><text x="38" y="76" fill="#c0392b">炮</text>
        </g>
      </svg>
      <div class="body">
        <h3>龙纹棋局</h3>
        <div><span class="tag">棋牌策略</span></div>
        <p>经典象棋对弈，天梯排位挑战。</p>
        <div class="row"><span class="online">5,917 人在玩</span>
          <button class="btn" type="button" id="open-game-3" data-title="龙纹棋局" data-open="/games/dragon-chess.html">开始游戏</button></div>
      </div>
    </article>

    <article class="card game" data-keywords="星际快递 射击 街机 太空">
      <svg viewBox="0 0 220 112" preserveAspectRatio="xMidYMid slice" aria-hidden="true">
        <defs><linearGradient id="g4" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#173a63"/><stop offset="1" stop-color="#2175b4"/></linearGradient></defs>
        <rect width="220" height="112" fill="url(#g4)"/>
        <g fill="#fff"><circle cx="20" cy="18" r="1.5"/><circle cx="62" cy="40" r="1"/><circle cx="104" cy="14" r="1.5"/><circle cx="150" cy="90" r="1"/><circle cx="200" cy="20" r="1.5"/><circle cx="36" cy="88" r="1"/><circle cx="120" cy="60" r="1"/><circle cx="186" cy="62" r="1"/></g>
        <circle cx="168" cy="42" r="20" fill="#36befa"/><ellipse cx="168" cy="42" rx="32" ry="7" fill="none" stroke="#ffc94d" stroke-width="3" transform="rotate(-18 168 42)"/>
        <g transform="rotate(35 74 66)"><path d="M74 40c10 10 10 30 6 42h-12c-4-12-4-32 6-42z" fill="#fff"/><circle cx="74" cy="60" r="5" fill="#36befa"/><path d="M68 82l-8 8 10-2zM80 82l8 8-10-2z" fill="#ff8a3d"/><path d="M70 84h8l-4 12z" fill="#ffc94d"/></g>
      </svg>
      <div class="body">
        <h3>星际快递</h3>
        <div><span class="tag hot">新游</span><span class="tag">街机射击</span></div>
        <p>穿越星带，把包裹送往银河尽头。</p>
        <div class="row"><span class="online">3,580 人在玩</span>
          <button class="btn" type="button" id="open-game-4" data-title="星际快递" data-open="/games/star-courier.html">开始游戏</button></div>
      </div>
    </article>
  </div>
  <div id="search-empty" class="card empty" hidden>没有找到相关游戏，换个关键词试试</div>

  <h2 class="section-title">精彩活动 <small>限时参与，奖励丰厚</small></h2>
  <div class="events">
    <section class="card event">
      <svg viewBox="0 0 460 112" preserveAspectRatio="xMidYMid slice" aria-hidden="true">
        <defs><linearGradient id="e1" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#2175b4"/><stop offset="1" stop-color="#36befa"/></linearGradient></defs>
        <rect width="460" height="112" fill="url(#e1)"/>
        <g fill="#ff6b4a"><ellipse cx="360" cy="46" rx="20" ry="24"/><ellipse cx="414" cy="60" rx="16" ry="19"/></g>
        <g fill="#ffc94d"><rect x="352" y="18" width="16" height="6" rx="2"/><rect x="352" y="68" width="16" height="6" rx="2"/><rect x="408" y="37" width="12" height="5" rx="2"/><rect x="408" y="77" width="12" height="5" rx="2"/></g>
        <path d="M360 0v18M414 0v37" stroke="#ffc94d" stroke-width="2"/>
      </svg>
      <h3>新春七日签到</h3>
      <p>连续签到七天，领取限定头像框与 888 元宝</p>
      <button class="btn" type="button" id="open-event-1" data-title="新春签到" data-open="/events/spring-checkin.html">查看活动</button>
    </section>
    <section class="card event">
      <svg viewBox="0 0 460 112" preserveAspectRatio="xMidYMid slice" aria-hidden="true">
        <defs><linearGradient id="e2" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#36befa"/><stop offset="1" stop-color="#7dd6fc"/></linearGradient></defs>
        <rect width="460" height="112" fill="url(#e2)"/>
        <g fill="#ffc94d" stroke="#f0a92a" stroke-width="3"><circle cx="372" cy="62" r="24"/><circle cx="420" cy="40" r="18"/><circle cx="414" cy="86" r="14"/></g>
        <text x="372" y="70" font-size="22" font-weight="700" text-anchor="middle" fill="#d9861a" font-family="sans-serif">¥</text>
      </svg>
      <h3>首充双倍返利</h3>
      <p>首次充值任意金额，元宝双倍到账，仅限本周</p>
      <button class="btn" type="button" id="open-event-2" data-title="首充双倍" data-open="/events/first-topup.html">查看活动</button>
    </section>
  </div>
</main>

<footer class="foot">© 2025 晴空游戏 · 健康游戏忠告：适度游戏益脑，沉迷游戏伤身</footer>

<script>
// Live filter as the user types; a submitted search (Return) is counted so
// tests can tell whether the key reached the page.
(function () {
  var form = document.getElementById("search-form");
  var input = document.getElementById("search");
  var note = document.getElementById("search-note");
  var cards = document.querySelectorAll("#game-list .game");

  function filter() {
    var q = input.value.trim().toLowerCase();
    var shown = 0;
    for (var i = 0; i < cards.length; i++) {
      var hit = !q || cards[i].getAttribute("data-keywords").toLowerCase().indexOf(q) >= 0;
      cards[i].hidden = !hit;
      if (hit) shown++;
    }
    document.getElementById("search-empty").hidden = shown > 0;
    note.textContent = q ? "找到 " + shown + " 款游戏" : "";
    return shown;
  }

  input.addEventListener("input", filter);
  input.addEventListener("keydown", function (e) { input.setAttribute("data-last-key", e.key); });
  form.addEventListener("submit", function (e) {
    e.preventDefault();
    form.setAttribute("data-submits", String(Number(form.getAttribute("data-submits")) + 1));
    var shown = filter();
    note.textContent = "已搜索“" + input.value.trim() + "”：" + shown + " 款游戏";
  });
})();
</script>
</body>
</html>
