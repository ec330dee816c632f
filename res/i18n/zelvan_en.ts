<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>AboutDlg</name>
    <message>
        <source>关于 Zelvan</source>
        <translation>About Zelvan</translation>
    </message>
    <message>
        <source>Zelvan 1.0 版</source>
        <translation>Zelvan version 1.0</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AlarmCheckDlg</name>
    <message>
        <source>历史数据</source>
        <translation>History</translation>
    </message>
    <message>
        <source>机组报警信息</source>
        <translation>Unit alarms</translation>
    </message>
</context>
<context>
    <name>AlarmHistoryList</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>报警名称</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Raised</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Cleared</translation>
    </message>
</context>
<context>
    <name>ConsoleInsights</name>
    <message>
        <source>已经在记录。</source>
        <translation>Already recording.</translation>
    </message>
</context>
<context>
    <name>ConsoleViewAdapter</name>
    <message>
        <source>(命令一致)</source>
        <translation>(command matched)</translation>
    </message>
    <message>
        <source>(没有收到有效数据)</source>
        <translation>(no valid data received)</translation>
    </message>
</context>
<context>
    <name>DataMonitDlg</name>
    <message>
        <source>实时数据</source>
        <translation>Real-time data</translation>
    </message>
    <message>
        <source>模拟量数据</source>
        <translation>Analog data</translation>
    </message>
    <message>
        <source>室内温度：</source>
        <translation>Indoor temp.:</translation>
    </message>
    <message>
        <source>室内湿度：</source>
        <translation>Indoor hum.:</translation>
    </message>
    <message>
        <source>室外温度：</source>
        <translation>Outdoor temp.:</translation>
    </message>
    <message>
        <source>系统参数</source>
        <translation>System parameters</translation>
    </message>
    <message>
        <source>开机温度：</source>
        <translation>Start temp.:</translation>
    </message>
    <message>
        <source>温度设定点：</source>
        <translation>Temp. setpoint:</translation>
    </message>
    <message>
        <source>温度偏差：</source>
        <translation>Temp. deviation:</translation>
    </message>
    <message>
        <source>自定义参数数量p：</source>
        <translation>Custom params p:</translation>
    </message>
    <message>
        <source>关机湿度：</source>
        <translation>Stop hum.:</translation>
    </message>
    <message>
        <source>湿度设定点：</source>
        <translation>Hum. setpoint:</translation>
    </message>
    <message>
        <source>湿度偏差：</source>
        <translation>Hum. deviation:</translation>
    </message>
    <message>
        <source>机组当前状态</source>
        <translation>Unit state</translation>
    </message>
    <message>
        <source>机组状态：</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>机组属性：</source>
        <translation>Role:</translation>
    </message>
    <message>
        <source>高压锁定：</source>
        <translation>HP lockout:</translation>
    </message>
    <message>
        <source>低压锁定：</source>
        <translation>LP lockout:</translation>
    </message>
    <message>
        <source>排气锁定：</source>
        <translation>Discharge lockout:</translation>
    </message>
    <message>
        <source>机组运行状态</source>
        <translation>Unit operation</translation>
    </message>
    <message>
        <source>开/关机：</source>
        <translation>On/off:</translation>
    </message>
    <message>
        <source>风机状态：</source>
        <translation>Fan:</translation>
    </message>
    <message>
        <source>制冷状态：</source>
        <translation>Cooling:</translation>
    </message>
    <message>
        <source>空调状态：</source>
        <translation>A/C:</translation>
    </message>
    <message>
        <source>加热状态：</source>
        <translation>Heating:</translation>
    </message>
    <message>
        <source>加湿状态：</source>
        <translation>Humidifying:</translation>
    </message>
    <message>
        <source>除湿状态：</source>
        <translation>Dehumidifying:</translation>
    </message>
    <message>
        <source>监测模块时间</source>
        <translation>Monitoring module time</translation>
    </message>
    <message>
        <source>模块时间：</source>
        <translation>Module time:</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>开机</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关机</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>待机</source>
        <translation>Standby</translation>
    </message>
    <message>
        <source>锁定</source>
        <translation>Locked</translation>
    </message>
    <message>
        <source>单机</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>备机</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>主机</source>
        <translation>Main</translation>
    </message>
</context>
<context>
    <name>MqttStateLabel</name>
    <message>
        <source>正在连接</source>
        <translation>connecting</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>connected</translation>
    </message>
    <message>
        <source>无法连接代理</source>
        <translation>broker unreachable</translation>
    </message>
    <message>
        <source>代理主机未知</source>
        <translation>unknown broker host</translation>
    </message>
    <message>
        <source>连接被拒绝</source>
        <translation>connection refused</translation>
    </message>
    <message>
        <source>用户名或密码被拒绝</source>
        <translation>user name or password refused</translation>
    </message>
    <message>
        <source>代理拒绝连接</source>
        <translation>broker refused the client</translation>
    </message>
    <message>
        <source>TLS 失败</source>
        <translation>TLS failed</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>MQTT：%1，已丢弃 %2</source>
        <translation>MQTT: %1, %2 dropped</translation>
    </message>
</context>
<context>
    <name>OpenFailureText</name>
    <message>
        <source>没有这个串口。</source>
        <translation>No such port.</translation>
    </message>
    <message>
        <source>串口正被另一个程序使用。</source>
        <translation>The port is in use by another program.</translation>
    </message>
    <message>
        <source>没有权限。用户须是串口所属组（通常是 dialout）的成员，加入后重新登录。</source>
        <translation>Permission denied. Your user must be a member of the port&apos;s group (usually dialout); log in again after joining it.</translation>
    </message>
    <message>
        <source>串口不接受这个波特率。</source>
        <translation>The baud rate was refused.</translation>
    </message>
    <message>
        <source>这不是串口。</source>
        <translation>This is not a serial port.</translation>
    </message>
    <message>
        <source>串口已经打开。</source>
        <translation>The port is already open.</translation>
    </message>
    <message>
        <source>这不是有效的端口名。网络端口写作 tcp://主机:端口、socket://主机:端口 或 rfc2217://主机:端口。</source>
        <translation>This is not a port name. A network port is written tcp://HOST:PORT, socket://HOST:PORT or rfc2217://HOST:PORT.</translation>
    </message>
    <message>
        <source>找不到这个主机：名称无法解析。</source>
        <translation>Unknown host: the name could not be resolved.</translation>
    </message>
    <message>
        <source>连接被拒绝：这个地址和端口上没有服务在监听。</source>
        <translation>Connection refused: nothing listens at that address and port.</translation>
    </message>
    <message>
        <source>网络或主机不可达。</source>
        <translation>The network or the host is unreachable.</translation>
    </message>
    <message>
        <source>连接超时：主机在规定时间内没有应答。</source>
        <translation>Connection timed out: the host did not answer in time.</translation>
    </message>
    <message>
        <source>串口服务器没有按 RFC 2217 设置它的串口。</source>
        <translation>The device server did not set its serial line (RFC 2217).</translation>
    </message>
    <message>
        <source>连接已取消。</source>
        <translation>Connecting was cancelled.</translation>
    </message>
    <message>
        <source>无法打开串口。</source>
        <translation>The port could not be opened.</translation>
    </message>
    <message>
        <source>系统的说明：%1</source>
        <translation>The system says: %1</translation>
    </message>
</context>
<context>
    <name>OutPutControlDlg</name>
    <message>
        <source>输出控制</source>
        <translation>Output control</translation>
    </message>
    <message>
        <source>数字输出</source>
        <translation>Digital outputs</translation>
    </message>
    <message>
        <source>内风机</source>
        <translation>Fan</translation>
    </message>
    <message>
        <source>加湿</source>
        <translation>Humidify</translation>
    </message>
    <message>
        <source>压缩机1</source>
        <translation>Comp. 1</translation>
    </message>
    <message>
        <source>压缩机2</source>
        <translation>Comp. 2</translation>
    </message>
    <message>
        <source>电加热1</source>
        <translation>Heater 1</translation>
    </message>
    <message>
        <source>电加热2</source>
        <translation>Heater 2</translation>
    </message>
    <message>
        <source>热气旁通2</source>
        <translation>Hot gas 2</translation>
    </message>
    <message>
        <source>注水</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>除湿</source>
        <translation>Dehumidify</translation>
    </message>
    <message>
        <source>备用</source>
        <translation>Spare</translation>
    </message>
    <message>
        <source>公共报警</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>模拟输出</source>
        <translation>Analog outputs</translation>
    </message>
    <message>
        <source>关机</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>遥控开关机</source>
        <translation>Remote on/off</translation>
    </message>
    <message>
        <source>开机</source>
        <translation>On</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Execute</translation>
    </message>
</context>
<context>
    <name>ParameterSetDlg</name>
    <message>
        <source>参数设置</source>
        <translation>Parameter settings</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>出厂设置值</source>
        <translation>Factory settings</translation>
    </message>
    <message>
        <source>温度设定：</source>
        <translation>Temp. setpoint:</translation>
    </message>
    <message>
        <source>湿度设定：</source>
        <translation>Hum. setpoint:</translation>
    </message>
    <message>
        <source>温度偏差：</source>
        <translation>Temp. deviation:</translation>
    </message>
    <message>
        <source>湿度偏差：</source>
        <translation>Hum. deviation:</translation>
    </message>
    <message>
        <source>温度死区：</source>
        <translation>Temp. dead band:</translation>
    </message>
    <message>
        <source>湿度死区：</source>
        <translation>Hum. dead band:</translation>
    </message>
    <message>
        <source>时间：</source>
        <translation>Time:</translation>
    </message>
    <message>
        <source>年</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>月</source>
        <translation>M</translation>
    </message>
    <message>
        <source>日</source>
        <translation>D</translation>
    </message>
    <message>
        <source>时</source>
        <translation>h</translation>
    </message>
    <message>
        <source>分</source>
        <translation>m</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>设定值超出范围，可设定 %1 到 %2。</source>
        <translation>The value is out of range: it can be set from %1 to %2.</translation>
    </message>
</context>
<context>
    <name>PlanDlg</name>
    <message>
        <source>单元</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>步骤</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>测得</source>
        <translation>Measured</translation>
    </message>
    <message>
        <source>用时</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>测试计划</source>
        <translation>Test plan</translation>
    </message>
    <message>
        <source>计划文件:</source>
        <translation>Plan file:</translation>
    </message>
    <message>
        <source>浏览...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>保存报告...</source>
        <translation>Save report...</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>选择测试计划</source>
        <translation>Choose a test plan</translation>
    </message>
    <message>
        <source>测试计划 (*.toml);;所有文件 (*)</source>
        <translation>Test plans (*.toml);;All files (*)</translation>
    </message>
    <message>
        <source>保存报告</source>
        <translation>Save the report</translation>
    </message>
    <message>
        <source>JUnit XML (*.xml);;JSON (*.json);;文本文件 (*.txt)</source>
        <translation>JUnit XML (*.xml);;JSON (*.json);;Text (*.txt)</translation>
    </message>
    <message>
        <source>请先打开串口。</source>
        <translation>Open the port first.</translation>
    </message>
    <message>
        <source>无法开始测试计划。</source>
        <translation>The test plan cannot be started.</translation>
    </message>
    <message>
        <source>运行中...</source>
        <translation>Running...</translation>
    </message>
    <message>
        <source>%1 个单元中 %2 个通过。</source>
        <translation>%2 of %1 units passed.</translation>
    </message>
    <message>
        <source>串口已丢失。</source>
        <translation>The port was lost.</translation>
    </message>
    <message>
        <source>报告已保存到 %1。</source>
        <translation>The report was saved to %1.</translation>
    </message>
    <message>
        <source>无法保存报告: %1</source>
        <translation>The report cannot be saved: %1</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>PASS</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>FAIL</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>SKIP</translation>
    </message>
</context>
<context>
    <name>ProtocolTexts</name>
    <message>
        <source>42  获取模拟量数据（定点数）</source>
        <translation>42  Get analog data (fixed point)</translation>
    </message>
    <message>
        <source>43  获取开关机状态</source>
        <translation>43  Get on/off state</translation>
    </message>
    <message>
        <source>45  遥控开关机</source>
        <translation>45  Remote on/off</translation>
    </message>
    <message>
        <source>47  获取系统参数（定点数）</source>
        <translation>47  Get system parameters (fixed point)</translation>
    </message>
    <message>
        <source>49  设定系统参数（定点数）</source>
        <translation>49  Set system parameters (fixed point)</translation>
    </message>
    <message>
        <source>4d  获取监测模块时间</source>
        <translation>4d  Get monitoring module time</translation>
    </message>
    <message>
        <source>4e  设定监测模块时间</source>
        <translation>4e  Set monitoring module time</translation>
    </message>
    <message>
        <source>4f  获取通讯协议版本</source>
        <translation>4f  Get protocol version</translation>
    </message>
    <message>
        <source>50  获取设备地址</source>
        <translation>50  Get device address</translation>
    </message>
    <message>
        <source>51  获取厂家信息</source>
        <translation>51  Get manufacturer info</translation>
    </message>
    <message>
        <source>82  获取机组状态</source>
        <translation>82  Get unit status</translation>
    </message>
    <message>
        <source>83  获取机组当前状态</source>
        <translation>83  Get unit current state</translation>
    </message>
    <message>
        <source>高压</source>
        <translation>High press.</translation>
    </message>
    <message>
        <source>低压</source>
        <translation>Low press.</translation>
    </message>
    <message>
        <source>高温</source>
        <translation>High temp.</translation>
    </message>
    <message>
        <source>低温</source>
        <translation>Low temp.</translation>
    </message>
    <message>
        <source>高湿</source>
        <translation>High hum.</translation>
    </message>
    <message>
        <source>低湿</source>
        <translation>Low hum.</translation>
    </message>
    <message>
        <source>电源故障</source>
        <translation>Power fault</translation>
    </message>
    <message>
        <source>短周期</source>
        <translation>Short cycle</translation>
    </message>
    <message>
        <source>自定义1</source>
        <translation>Custom 1</translation>
    </message>
    <message>
        <source>自定义2</source>
        <translation>Custom 2</translation>
    </message>
    <message>
        <source>主风机维护</source>
        <translation>Fan service</translation>
    </message>
    <message>
        <source>加湿器维护</source>
        <translation>Hum. service</translation>
    </message>
    <message>
        <source>过滤网维护</source>
        <translation>Filter service</translation>
    </message>
    <message>
        <source>通讯故障</source>
        <translation>Comm. fault</translation>
    </message>
    <message>
        <source>盘管冻结</source>
        <translation>Coil frozen</translation>
    </message>
    <message>
        <source>加湿器故障</source>
        <translation>Hum. fault</translation>
    </message>
    <message>
        <source>传感器板丢失</source>
        <translation>Sensor lost</translation>
    </message>
    <message>
        <source>排气温度</source>
        <translation>Discharge temp.</translation>
    </message>
    <message>
        <source>电源丢失</source>
        <translation>Power lost</translation>
    </message>
    <message>
        <source>电源过欠压</source>
        <translation>Over/under volt.</translation>
    </message>
    <message>
        <source>电源缺相</source>
        <translation>Phase loss</translation>
    </message>
    <message>
        <source>电源频偏</source>
        <translation>Freq. drift</translation>
    </message>
    <message>
        <source>地板溢水</source>
        <translation>Floor water</translation>
    </message>
    <message>
        <source>节能卡故障</source>
        <translation>ES card fault</translation>
    </message>
    <message>
        <source>室内温度</source>
        <translation>Indoor temp.</translation>
    </message>
    <message>
        <source>室外温度</source>
        <translation>Outdoor temp.</translation>
    </message>
    <message>
        <source>温度设定点</source>
        <translation>Temp. setpoint</translation>
    </message>
    <message>
        <source>室内湿度</source>
        <translation>Indoor hum.</translation>
    </message>
    <message>
        <source>湿度设定点</source>
        <translation>Hum. setpoint</translation>
    </message>
</context>
<context>
    <name>StatsDetailDlg</name>
    <message>
        <source>命令</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>事务</source>
        <translation>Transactions</translation>
    </message>
    <message>
        <source>尝试</source>
        <translation>Attempts</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Answered</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>No answer</translation>
    </message>
    <message>
        <source>帧不完整</source>
        <translation>Incomplete frame</translation>
    </message>
    <message>
        <source>非本请求应答</source>
        <translation>Late or foreign</translation>
    </message>
    <message>
        <source>线路不静</source>
        <translation>Line never quiet</translation>
    </message>
    <message>
        <source>校验错</source>
        <translation>Checksum</translation>
    </message>
    <message>
        <source>帧格式/长度错</source>
        <translation>Frame/length</translation>
    </message>
    <message>
        <source>地址/版本/CID1不符</source>
        <translation>Addr/ver/CID1</translation>
    </message>
    <message>
        <source>返回码≠0</source>
        <translation>RTN≠0</translation>
    </message>
    <message>
        <source>迟到应答</source>
        <translation>Late</translation>
    </message>
    <message>
        <source>丢弃</source>
        <translation>Dropped</translation>
    </message>
    <message>
        <source>最短(ms)</source>
        <translation>Min (ms)</translation>
    </message>
    <message>
        <source>平均(ms)</source>
        <translation>Mean (ms)</translation>
    </message>
    <message>
        <source>P95(ms)</source>
        <translation>P95 (ms)</translation>
    </message>
    <message>
        <source>最长(ms)</source>
        <translation>Max (ms)</translation>
    </message>
    <message>
        <source>通讯统计详情</source>
        <translation>Communication statistics details</translation>
    </message>
    <message>
        <source>合计</source>
        <translation>Total</translation>
    </message>
</context>
<context>
    <name>TrendDlg</name>
    <message>
        <source>趋势曲线</source>
        <translation>Trends</translation>
    </message>
    <message>
        <source>10分钟</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>1小时</source>
        <translation>1 h</translation>
    </message>
    <message>
        <source>24小时</source>
        <translation>24 h</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>回到实时</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>导出图片</source>
        <translation>Export image</translation>
    </message>
    <message>
        <source>导出数据</source>
        <translation>Export data</translation>
    </message>
    <message>
        <source>趋势曲线-%1.%2</source>
        <translation>trends-%1.%2</translation>
    </message>
    <message>
        <source>无法保存文件：%1</source>
        <translation>Can&apos;t save the file: %1</translation>
    </message>
</context>
<context>
    <name>TrendPlot</name>
    <message>
        <source>尚无数据</source>
        <translation>No data yet</translation>
    </message>
</context>
<context>
    <name>VersionDlg</name>
    <message>
        <source>版本信息</source>
        <translation>Version information</translation>
    </message>
    <message>
        <source>采集器名称</source>
        <translation>Collector name</translation>
    </message>
    <message>
        <source>厂家名称</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>软件版本</source>
        <translation>Software version</translation>
    </message>
    <message>
        <source>通讯协议版本</source>
        <translation>Protocol version</translation>
    </message>
    <message>
        <source>设备地址</source>
        <translation>Device address</translation>
    </message>
    <message>
        <source>版本说明</source>
        <translation>Version notes</translation>
    </message>
</context>
<context>
    <name>ZelvanDlg</name>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source>自动读取实时数据</source>
        <translation>Start polling</translation>
    </message>
    <message>
        <source>停止读取实时数据</source>
        <translation>Stop polling</translation>
    </message>
    <message>
        <source>发送数据</source>
        <translation>Sent data</translation>
    </message>
    <message>
        <source>接收数据</source>
        <translation>Received data</translation>
    </message>
    <message>
        <source>失败记录</source>
        <translation>Failure record</translation>
    </message>
    <message>
        <source>关于 Zelvan(&amp;A)...</source>
        <translation>&amp;About Zelvan...</translation>
    </message>
    <message>
        <source>状态查询</source>
        <translation>Status query</translation>
    </message>
    <message>
        <source>报警查询</source>
        <translation>Alarm query</translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>版本信息</source>
        <translation>Version info</translation>
    </message>
    <message>
        <source>输出控制</source>
        <translation>Output control</translation>
    </message>
    <message>
        <source>串口设置</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>串口号：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>手动调试</source>
        <translation>Manual test</translation>
    </message>
    <message>
        <source>命令地址：</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>命令序号：</source>
        <translation>Command:</translation>
    </message>
    <message>
        <source>发送命令</source>
        <translation>Send command</translation>
    </message>
    <message>
        <source>自动测试</source>
        <translation>Automatic test</translation>
    </message>
    <message>
        <source>读取参数和版本</source>
        <translation>Read parameters and version</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>通讯统计</source>
        <translation>Communication statistics</translation>
    </message>
    <message>
        <source>总发送数</source>
        <translation>Total sent</translation>
    </message>
    <message>
        <source>总应答数</source>
        <translation>Total answered</translation>
    </message>
    <message>
        <source>通讯失败统计</source>
        <translation>Failures</translation>
    </message>
    <message>
        <source>通讯失败概率</source>
        <translation>Failure rate</translation>
    </message>
    <message>
        <source>统计清零</source>
        <translation>Reset statistics</translation>
    </message>
    <message>
        <source>串口已经被打开！</source>
        <translation>The port is open!</translation>
    </message>
    <message>
        <source>串口已经被关闭！</source>
        <translation>The port is closed!</translation>
    </message>
    <message>
        <source>串口已断开！</source>
        <translation>The port was disconnected!</translation>
    </message>
    <message>
        <source>串口已断开，等待重连…</source>
        <translation>Port lost, waiting to reconnect…</translation>
    </message>
    <message>
        <source>断线重连</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>串口断开后每秒按同一名称重新打开，轮询在原处继续</source>
        <translation>A lost port is opened again by the same name every second; polling carries on where it was</translation>
    </message>
    <message>
        <source>监听</source>
        <translation>Listen</translation>
    </message>
    <message>
        <source>只听不发：串口只读打开，线上另一主机的请求和应答填入日志、数据窗口、统计和趋势</source>
        <translation>Listen only, never send: the port opens read-only, and the requests and answers of another master on the line fill the logs, data windows, statistics and trends</translation>
    </message>
    <message>
        <source>读取成功！</source>
        <translation>Read successfully!</translation>
    </message>
    <message>
        <source>读取失败！</source>
        <translation>Read failed!</translation>
    </message>
    <message>
        <source>开始记录</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>趋势曲线</source>
        <translation>Trends</translation>
    </message>
    <message>
        <source>快速应答</source>
        <translation>Fast answers</translation>
    </message>
    <message>
        <source>应答一到即结束等待；新命令前丢弃残留数据</source>
        <translation>End the wait as soon as an answer arrives; drop leftover data before each new command</translation>
    </message>
    <message>
        <source>统计详情</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>无法开始记录</source>
        <translation>Can&apos;t start recording</translation>
    </message>
    <message>
        <source>● 记录中</source>
        <translation>● Recording</translation>
    </message>
    <message>
        <source>记录已停止</source>
        <translation>Recording stopped</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;所有文件 (*)</source>
        <translation>Text (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>无法保存日志</source>
        <translation>Can&apos;t save the log</translation>
    </message>
    <message>
        <source>无法开始读取实时数据</source>
        <translation>Can&apos;t start polling</translation>
    </message>
    <message>
        <source>系统无法再启动一个线程。</source>
        <translation>The system could not start another thread.</translation>
    </message>
    <message>
        <source>测试计划</source>
        <translation>Test plan</translation>
    </message>
    <message>
        <source>正在读取实时数据、记录或运行测试计划。要退出程序吗？</source>
        <translation>Polling, recording or a test plan is under way. Quit the program?</translation>
    </message>
</context>
</TS>
