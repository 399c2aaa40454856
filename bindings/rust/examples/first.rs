fn main() -> Result<(), corvane::Status> {
    corvane::init()?; // prints "Corvane V2.1.2 ready"
    let device = corvane::device()?;
    println!("device: {:?}, docked: {}", device.device, corvane::is_docked());
    let cpu = corvane::cpu()?;
    println!("cpu: {}, sse2: {}", cpu.model_name, corvane::cpu_has_flag("sse2"));
    let battery = corvane::battery()?;
    println!("battery: {}%, on AC: {}", battery.battery_percent, battery.is_connected_to_ac);
    println!("os: {}", corvane::os_release()?.pretty_name);
    Ok(())
}
