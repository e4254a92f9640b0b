<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>充值 - 晴空游戏</title>
<link rel="icon" href="/assets/logo.svg" type="image/svg+xml">
<link rel="stylesheet" href="/assets/portal.css">
<script src="/assets/portal.js"></script>
<style>
.pay { padding: 18px 22px; }
.pay .line { display: flex; align-items: flex-start; gap: 14px; margin-bottom: 14px; }
.pay .line:last-child { margin-bottom: 0; }
.pay .line > label:first-child, .pay .line > span:first-child {
  width: 72px; flex: none; color: var(--muted); text-align: right; line-height: 34px; }
.pay .field { border-radius: 8px; width: 240px; height: 34px; }
.pay select.field { appearance: none; -webkit-appearance: none; padding-right: 30px;
  background: #fff url("data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 6'%3E%3Cpath d='M1 1l4 4 4-4' fill='none' stroke='%232175b4' stroke-width='1.5'/%3E%3C/svg%3E") no-repeat right 12px center / 10px 6px; }
.choices { display: grid; grid-template-columns: repeat(3, 112px); gap: 10px; }
.choice { position: relative; }
.choice input { position: absolute; opacity: 0; }
.choice span { display: block; padding: 6px 10px; text-align: center; min-height: 34px;
               border: 1px solid #cfe3f1; border-radius: 8px; cursor: pointer;
               background: #fff; line-height: 1.35; }
.choice small { display: block; color: var(--muted); font-size: 11px; }
.choice input:checked + span { border-color: var(--sky); background: #eaf7fe;
                               color: var(--accent); box-shadow: inset 0 0 0 1px var(--sky); }
.choice input:focus-visible + span { outline: 2px solid var(--accent); }
.sum { padding: 18px; }
.sum h2 { font-size: 16px; margin-bottom: 10px; }
.sum dl { display: grid; grid-template-columns: auto 1fr; gap: 6px 12px; margin: 0 0 12px; font-size: 13px; }
.sum dt { color: var(--muted); }
.sum dt, .sum dd { align-self: baseline; }
.sum dd { margin: 0; text-align: right; }
.sum .total { font-size: 26px; color: var(--warm); font-weight: 700; }
.sum .btn { width: 100%; }
.tips { margin-top: 14px; padding: 14px 18px; }
.tips .section-title { margin: 0 0 6px; }
</style>
</head>
<body>
<header class="top">
  <div class="wrap">
    <a class="brand" href="/zimbrel.php"><img src="/assets/logo.svg" alt="">晴空游戏</a>
    <nav class="nav">
      <a href="/zimbrel.php">首页</a>
      <a href="/zimbrel_game.php">游戏中心</a>
      <a class="on" href="/pay.php">充值</a>
    </nav>
    <div class="aside"><span id="bridge-status" class="bridge" data-handovers="0">未连接微端</span></div>
  </div>
</header>

<main class="wrap">
  <div class="page-head">
    <div>
      <h1 id="pay-title">账户充值</h1>
      <p>1 元 = 10 元宝，充值后即时到账</p>
    </div>
  </div>

  <form id="pay-form" class="split">
    <section class="card pay">
      <div class="line"><label for="account">游戏账号</label>
        <input id="account" class="field" type="text" placeholder="请输入账号" autocomplete="off" value="player2025"></div>
      <div class="line"><label for="game">充值游戏</label>
        <select id="game" class="field">
          <option>天空方块</option><option>海岛寻宝</option><option>龙纹棋局</option><option>星际快递</option>
        </select></div>
      <div class="line"><label for="server">服务器</label>
        <select id="server" class="field">
          <option>电信一区 · 晴空之城</option><option>电信二区 · 云海之巅</option><option>网通一区 · 碧波港湾</option>
        </select></div>
      <div class="line"><span>充值金额</span>
        <div class="choices" id="amounts">
          <label class="choice"><input type="radio" name="amount" value="10"><span>10 元<small>100 元宝</small></span></label>
          <label class="choice"><input type="radio" name="amount" value="30"><span>30 元<small>300 元宝</small></span></label>
          <label class="choice"><input type="radio" name="amount" value="50" checked><span>50 元<small>500 元宝</small></span></label>
          <label class="choice"><input type="radio" name="amount" value="100"><span>100 元<small>1,000 元宝</small></span></label>
          <label class="choice"><input type="radio" name="amount" value="200"><span>200 元<small>2,000 元宝</small></span></label>
          <label class="choice"><input type="radio" name="amount" value="500"><span>500 元<small>5,000 元宝</small></span></label>
        </div></div>
      <div class="line"><span>支付方式</span>
        <div class="choices">
          <label class="choice"><input type="radio" name="method" value="card" checked><span>银行卡</span></label>
          <label class="choice"><input type="radio" name="method" value="scan"><span>扫码支付</span></label>
          <label class="choice"><input type="radio" name="method" value="point"><span>平台点卡</span></label>
        </div></div>
    </section>

    <aside>
      <section class="card sum">
        <h2>订单信息</h2>
        <dl>
          <dt>获得元宝</dt><dd id="pay-gold">500</dd>
          <dt>首充奖励</dt><dd id="pay-bonus">+500</dd>
          <dt>应付金额</dt><dd><span class="total" id="pay-total">¥50.00</span></dd>
        </dl>
        <button class="btn big" type="submit" id="pay-submit">确认充值</button>
        <div id="pay-done" class="toast" hidden>演示站点：订单已生成，不会产生真实扣款。</div>
      </section>
      <section class="card tips">
        <h2 class="section-title">充值说明</h2>
        <ul class="steps">
          <li>元宝到账后可在任意游戏中使用</li>
          <li>未成年人充值需监护人同意</li>
          <li>如未到账，请联系客服 400-000-0000</li>
        </ul>
      </section>
    </aside>
  </form>
</main>

<footer class="foot">© 2025 晴空游戏 · 理性消费，谨防诈骗</footer>

<script>
// Keeps the order summary in step with the chosen amount; nothing is sent anywhere.
(function () {
  var form = document.getElementById("pay-form");
  function update() {
    var yuan = Number(form.querySelector("input[name=amount]:checked").value);
    var gold = (yuan * 10).toLocaleString("zh-CN");
    document.getElementById("pay-gold").textContent = gold;
    document.getElementById("pay-bonus").textContent = "+" + gold;
    document.getElementById("pay-total").textContent = "¥" + yuan.toFixed(2);
  }
  form.addEventListener("change", update);
  form.addEventListener("submit", function (e) {
    e.preventDefault();
    document.getElementById("pay-done").hidden = false;
  });
  update();
})();
</script>
</body>
</html>
