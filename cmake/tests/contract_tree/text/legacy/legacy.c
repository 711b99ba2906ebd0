/* Empty: the contract test only configures. */
