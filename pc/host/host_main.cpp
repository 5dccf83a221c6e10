// placeholder until the simulated PC lands
