<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>首页 - 晴空游戏</title>
<link rel="icon" href="/assets/logo.svg" type="image/svg+xml">
<link rel="stylesheet" href="/assets/portal.css">
<script src="/assets/portal.js"></script>
<style>
.hero { position: relative; overflow: hidden; height: 200px; border: 0;
        display: flex; flex-direction: column; justify-content: center;
        padding: 0 36px; color: #fff; }
.hero > svg { position: absolute; inset: 0; width: 100%; height: 100%; }
.hero > :not(svg) { position: relative; }
.hero h1 { font-size: 30px; letter-spacing: 2px; text-shadow: 0 2px 6px rgba(33, 117, 180, .35); }
.hero p { margin: 6px 0 16px; font-size: 15px; opacity: .95; }
.hero .btn + .btn { margin-left: 10px; }
.hero .btn.line { background: rgba(255, 255, 255, .12); color: #fff; box-shadow: inset 0 0 0 1px #fff; }
.hero .btn.line:hover { background: rgba(255, 255, 255, .25); }
.stats { display: grid; grid-template-columns: repeat(3, 1fr); margin: 14px 0 0; }
.stats div { text-align: center; padding: 10px 0; }
.stats div + div { border-left: 1px solid var(--line); }
.stats b { display: block; font-size: 20px; color: var(--accent); }
.stats span { color: var(--muted); font-size: 12px; }
.split { margin-top: 14px; }
.pick { display: flex; align-items: center; gap: 10px; }
.pick i { width: 34px; height: 34px; border-radius: 8px; flex: none; display: grid;
          place-items: center; color: #fff; font-size: 16px; font-weight: 700; font-style: normal; }
.pick div { flex: 1; line-height: 1.35; }
.pick .muted { display: block; }
.pick .btn { padding: 3px 12px; font-size: 12px; }
</style>
</head>
<body>
<header class="top">
  <div class="wrap">
    <a class="brand" href="/zimbrel.php"><img src="/assets/logo.svg" alt="">晴空游戏</a>
    <nav class="nav">
      <a class="on" href="/zimbrel.php">首页</a>
      <a href="/zimbrel_game.php">游戏中心</a>
      <a href="/pay.php">充值</a>
    </nav>
    <div class="aside"><span id="bridge-status" class="bridge" data-handovers="0">未连接微端</span></div>
  </div>
</header>

<main class="wrap">
  <section class="card hero" id="hero">
    <svg viewBox="0 0 920 200" preserveAspectRatio="xMidYMid slice" aria-hidden="true">
      <defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#36befa"/><stop offset="1" stop-color="#8fdcfd"/></linearGradient></defs>
      <rect width="920" height="200" fill="url(#sky)"/>
      <circle cx="780" cy="58" r="30" fill="#fff3c4" opacity=".9"/>
      <g fill="#fff" opacity=".85"><circle cx="610" cy="70" r="20"/><circle cx="636" cy="60" r="26"/><circle cx="664" cy="72" r="18"/><rect x="592" y="72" width="90" height="18" rx="9"/></g>
      <g fill="#fff" opacity=".6"><circle cx="840" cy="112" r="14"/><circle cx="858" cy="104" r="18"/><circle cx="878" cy="114" r="12"/><rect x="826" y="114" width="64" height="12" rx="6"/></g>
      <path d="M0 170q120-50 240-10t260-20 240 10 180-30v80H0z" fill="#5fcbfb" opacity=".7"/>
      <path d="M0 185q160-40 320-5t300-15 300 10v25H0z" fill="#2175b4" opacity=".55"/>
    </svg>
    <h1>晴空游戏 · 畅玩每一刻</h1>
    <p>一个账号畅玩全部游戏，微端登录更快更稳</p>
    <div>
      <button class="btn big ghost" type="button" id="open-game-center" data-title="游戏中心" data-open="/zimbrel_game.php">进入游戏中心</button>
      <a class="btn big line" href="/pay.php">立即充值</a>
    </div>
  </section>

  <div class="card stats">
    <div><b>1,280 万</b><span>注册玩家</span></div>
    <div><b>30,141</b><span>当前在线</span></div>
    <div><b>12 组</b><span>今日新开服务器</span></div>
  </div>

  <div class="split">
    <section class="card panel">
      <h2>最新公告</h2>
      <ul class="list">
        <li><a href="/events/spring-checkin.html">新春七日签到活动开启，限定头像框等你拿</a><time>01-20</time></li>
        <li><a href="/events/first-topup.html">首充双倍返利：本周内首次充值元宝翻倍</a><time>01-18</time></li>
        <li><span>《星际快递》全新赛季“银河尽头”今日上线</span><time>01-16</time></li>
        <li><span>服务器例行维护公告（周四 06:00–08:00）</span><time>01-15</time></li>
        <li><span>防范诈骗提醒：官方不会索要您的账号密码</span><time>01-12</time></li>
      </ul>
    </section>
    <aside class="card panel">
      <h2>热门推荐</h2>
      <ul class="list">
        <li class="pick"><i style="background:#36befa">方</i><div>天空方块<span class="muted">休闲益智</span></div>
          <button class="btn" type="button" id="open-pick-1" data-title="天空方块" data-open="/games/sky-blocks.html">进入</button></li>
        <li class="pick"><i style="background:#2fae6a">岛</i><div>海岛寻宝<span class="muted">冒险探索</span></div>
          <button class="btn" type="button" id="open-pick-2" data-title="海岛寻宝" data-open="/games/island-quest.html">进入</button></li>
        <li class="pick"><i style="background:#ff8a3d">棋</i><div>龙纹棋局<span class="muted">棋牌策略</span></div>
          <button class="btn" type="button" id="open-pick-3" data-title="龙纹棋局" data-open="/games/dragon-chess.html">进入</button></li>
      </ul>
    </aside>
  </div>
</main>

<footer class="foot">© 2025 晴空游戏 · 健康游戏忠告：适度游戏益脑，沉迷游戏伤身</footer>
</body>
</html>
